#!/bin/bash
# typra against hostile or unlucky surroundings: session buses that stall,
# lie or answer big-endian, sway sockets with odd replies, settings files
# locked by a live or a gone program, immutable, linked or FIFOs, paths at
# the socket's limit. Every case: exit 0, the exact message,
# at most one clean line on standard error, and the whole run within the
# bound typra states (2.5 s), checked with room.
# Usage: hostiletest.sh TYPRA FAKEBUS FAKESWAY
set -uo pipefail
export LC_ALL=C.UTF-8
typra=$1 fake_bus=$2 fake_sway=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../lib.sh"

command -v dbus-daemon >/dev/null || unavailable "dbus-daemon is not installed"

# The bound typra states, and the limit a case may take on a loaded machine.
limit_ms=3500

workspace
chmod 755 "$work"
mkdir -m 755 "$work/bin" "$work/sock"
mkdir -m 700 "$work/run" "$work/home"
cp "$typra" "$work/bin/typra"
cp "$fake_bus" "$fake_sway" "$work/bin/"
chmod 755 "$work"/bin/*
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home" "$work/sock"
run=$work/run home=$work/home
user=("${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin)

# start NAME COMMAND...: a helper as the user, ready once it says so.
start() {
	local name=$1
	shift
	"${user[@]}" "$@" >"$work/$name.out" 2>&1 &
	pids+=($!)
	for _ in $(seq 100); do
		grep -q ready "$work/$name.out" && return 0
		sleep 0.05
	done
	cat "$work/$name.out" >&2
	unavailable "$name did not start"
}
start okbus "$work/bin/fake_bus" "path:$run/okbus" ok
start bigbus "$work/bin/fake_bus" "path:$run/bigbus" bigendian
start silentbus "$work/bin/fake_bus" "path:$run/silentbus" silent
start errorbus "$work/bin/fake_bus" "path:$run/errorbus" error \
	'org.example.Error\e[2J' 'no\nway \e]0;title\x07'
# A real bus at an abstract address.
abstract=typra-hostile-$$
"${user[@]}" dbus-daemon --session --nofork --address="unix:abstract=$abstract" \
	--print-address=1 >"$work/abstract.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q abstract "$work/abstract.out" && break; sleep 0.05; done
grep -q abstract "$work/abstract.out" || unavailable "dbus-daemon did not listen on an abstract address"

# A real bus whose dconf service, started by it, has an XDG_CONFIG_HOME of
# its own.
mkdir -m 755 "$work/servicecfg"
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/servicecfg"
"${user[@]}" XDG_CONFIG_HOME="$work/servicecfg" dbus-daemon --session --nofork \
	--address="unix:path=$run/realbus" --print-address=1 >"$work/realbus.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$run/realbus" ] && break; sleep 0.05; done
[ -S "$run/realbus" ] || unavailable "dbus-daemon did not start"

# sway: replies of 4095 bytes (the most that fits) and 4096, an error text
# with JSON escapes, silence, a close before any answer or after half a
# header.
sway_ok='[{"success":true},{"success":true}]'
printf '%-4095s' "$sway_ok" >"$work/reply4095"
printf '%-4096s' "$sway_ok" >"$work/reply4096"
printf '%s' '[{"success":false,"error":"no\nway \u001b[2J\t\"x\""},{"success":true}]' >"$work/replyerror"
printf '%s' "$sway_ok" >"$work/replyok"
chmod 644 "$work"/reply*
start sway_4095 "$work/bin/fake_sway" "$run/sway_4095" "$work/reply4095"
start sway_4096 "$work/bin/fake_sway" "$run/sway_4096" "$work/reply4096"
start swayerror "$work/bin/fake_sway" "$run/swayerror" "$work/replyerror"
start sway_silent "$work/bin/fake_sway" "$run/sway_silent" silent
start swayclose "$work/bin/fake_sway" "$run/swayclose" close
start swayhalf "$work/bin/fake_sway" "$run/swayhalf" half
# Socket paths of 107 bytes (the most sun_path takes) and 108.
long() {  # DIR LENGTH: a path under DIR of exactly LENGTH bytes
	local p=$1/
	while [ ${#p} -lt $(($2 - 1)) ]; do p+=s; done
	echo "${p}k"
}
sock_107=$(long "$work/sock" 107) sock_108=$(long "$work/sock" 108)
start sway107 "$work/bin/fake_sway" "$sock_107" "$work/replyok"
start bus107 "$work/bin/fake_bus" "path:$(long "$work/sock" 106)b" ok

config=$home/.config
kde=(XDG_CURRENT_DESKTOP=KDE)
gnome=(XDG_CURRENT_DESKTOP=GNOME)

# Each case starts from these settings files.
fresh() {
	rm -rf "$config" "$work/xdg"
	mkdir -p "$config/dconf" "$work/xdg"
	printf '[Keyboard]\nRepeatDelay=300\nRepeatRate=40\n' >"$config/kcminputrc"
	cp "$here/../fuzz/corpus/dconf/fixture" "$config/dconf/user"
	[ ${#as_user[@]} = 0 ] || chown -R 65534:65534 "$config" "$work/xdg"
}

# kcminputrc's three keys, as "DELAY RATE REPEAT" (- for absent).
held() {
	local f=${1:-$config/kcminputrc} k v out=
	for k in RepeatDelay RepeatRate KeyRepeat; do
		v=$(sed -n "s/^$k=//p" "$f" 2>/dev/null | tail -1)
		out+="${v:--} "
	done
	echo "${out% }"
}

# t NAME five "ENV..." WANTERR [CHECK [SETUP]]: typra 5 with that
# environment; WANTERR a pattern for the whole of standard error (without its
# line ending); CHECK a command that must succeed afterwards, SETUP one run
# first.
five() {
	local env=$1 want_err=$2 check=${3:-true} setup=${4:-true}
	fresh
	eval "$setup"
	local envs
	eval "envs=($env)"
	local began=$(($(date +%s%N) / 1000000))
	# A typra that hangs is ended, and fails on its time.
	"${user[@]}" "${envs[@]}" timeout -s KILL 10 setsid -w "$work/bin/typra" 5 </dev/null \
		>"$work/out" 2>"$work/err"
	local rc=$? took=$(($(date +%s%N) / 1000000 - began))
	local out err lines
	out=$(cat "$work/out"; echo .)
	out=${out%.}
	err=$(cat "$work/err")
	lines=$(wc -l <"$work/err")
	[ "$out" = "$fast" ] || why+=" stdout [$out]"
	[ $rc = 0 ] || why+=" status $rc"
	# shellcheck disable=SC2053
	[[ $err == $want_err ]] || why+=" stderr [$err] (wanted [$want_err])"
	{ [ -z "$err" ] || [ "$lines" = 1 ]; } || why+=" $lines lines"
	LC_ALL=C grep -q '[[:cntrl:]]' <<<"$err" && why+=" a control character"
	[ $took -le $limit_ms ] || why+=" ${took} ms"
	eval "$check" || why+=" [$check] failed"
	note="(${took} ms)" why=${why# }
	[ -z "$why" ]
}

ok="DBUS_SESSION_BUS_ADDRESS=unix:path=$run/okbus"
not="typra: keyboard repeat not changed:"
new="500 30 repeat" old="300 40 -"
same='cmp -s "$config/kcminputrc" "$work/kcminputrc.before"'
keep='cp "$config/kcminputrc" "$work/kcminputrc.before"'
# What a setup made is the user's.
mine='[ ${#as_user[@]} = 0 ] || chown -R 65534:65534 "$config"'

# Nothing of typra's left beside the file: no temporary file, no lock.
leftover='ls "$config" | grep -E "typra|[.]lock$"'
t kde five "${kde[*]} $ok" "" '[ "$(held)" = "$new" ] && [ -z "$(eval "$leftover")" ]'
t kde_immutable five "${kde[*]} $ok" \
	"$not KDE Plasma ($config/kcminputrc marks ?Keyboard? immutable (?\$i?); left alone)" \
	"$same" "printf '[Keyboard][\$i]\nRepeatDelay=300\n' >\"\$config/kcminputrc\"; $keep"
t kde_immutable_key five "${kde[*]} $ok" \
	"$not KDE Plasma ($config/kcminputrc marks ?Keyboard? RepeatRate immutable (?\$i?); left alone)" \
	"$same" "printf '[Keyboard]\nRepeatRate[\$i]=40\n' >\"\$config/kcminputrc\"; $keep"
# The system's file makes [Keyboard] immutable: KWin would ignore the user's.
mkdir -m 755 "$work/sysxdg"
printf '[Keyboard][$i]\nRepeatRate=2\n' >"$work/sysxdg/kcminputrc"
chmod 644 "$work/sysxdg/kcminputrc"
t kde_system_immutable five "${kde[*]} $ok XDG_CONFIG_DIRS=relative:$work/sysxdg" \
	"$not KDE Plasma ($work/sysxdg/kcminputrc marks ?Keyboard? immutable (?\$i?): KWin ignores the user's lines; left alone)" \
	"$same" "$keep"
# A link (a dotfiles folder's file): the file it names is edited, the link stays.
t kde_symlink five "${kde[*]} $ok" "" \
	'[ -L "$config/kcminputrc" ] && [ "$(held "$config/dotfiles/kcminputrc")" = "$new" ]' \
	'mkdir "$config/dotfiles" && mv "$config/kcminputrc" "$config/dotfiles/" && ln -s dotfiles/kcminputrc "$config/kcminputrc"; '"$mine"
# kcminputrc.lock as QLockFile writes it: pid, program, host, machine id,
# boot id. The holder: a live process of the user's named as the lock says.
machine_id=$(cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id)
boot_id=$(cat /proc/sys/kernel/random/boot_id)
cp "$(command -v sleep)" "$work/bin/systemsettings"
"${user[@]}" "$work/bin/systemsettings" 600 &
holder=$!
pids+=($holder)
true & gone=$!
wait $gone
lock() {  # PID NAME: the lock that process holds
	printf '%s\n%s\n%s\n%s\n%s\n' "$1" "$2" "$(uname -n)" "$machine_id" "$boot_id" \
		>"$config/kcminputrc.lock"
	cp "$config/kcminputrc.lock" "$work/lock.before"
}
# Held by a live program: the file as it was and the lock still its own.
t kde_live_lock five "${kde[*]} $ok" \
	"$not KDE Plasma ($config/kcminputrc is being written by systemsettings (pid $holder), which holds kcminputrc.lock; left alone)" \
	"$same"' && cmp -s "$config/kcminputrc.lock" "$work/lock.before"' \
	"lock $holder systemsettings; $keep; $mine"
# Stale: its pid gone, or running another program. Edited, no lock left.
while read -r name pid program; do
	t "$name" five "${kde[*]} $ok" "" \
		'[ "$(held)" = "$new" ] && [ -z "$(eval "$leftover")" ]' "lock $pid $program; $mine"
done <<EOF
kdestalelock $gone systemsettings
kdelockofanother $holder kwriteconfig5
EOF
fifo() { rm -f "$1" && mkfifo -m 666 "$1"; }
t kde_fifo five "${kde[*]} $ok" \
	"$not KDE Plasma ($config/kcminputrc: not a regular file (a FIFO or device?), not read; left alone)" \
	true 'fifo "$config/kcminputrc"'
t gnome_fifo five "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, but $config/dconf/user: not a regular file (a FIFO or device?), not read)" \
	true 'fifo "$config/dconf/user"'
t gnome_symlink five "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, but $config/dconf/user: a symbolic link, not followed)" \
	true 'rm "$config/dconf/user" && ln -s /dev/zero "$config/dconf/user"'
t kde_too_large five "${kde[*]} $ok" \
	"$not KDE Plasma ($config/kcminputrc: larger than typra reads; left alone)" \
	true 'head -c 70000 /dev/zero | tr "\\0" "#" >>"$config/kcminputrc"' 
t kde_xdg_config_home five "${kde[*]} $ok XDG_CONFIG_HOME=$work/xdg" "" \
	"[ \"\$(held $work/xdg/kcminputrc)\" = \"$new\" ] && [ \"\$(held)\" = \"$old\" ]"
t kde_bigendian_bus five "${kde[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bigbus" ""
t kde_abstract_bus five "${kde[*]} DBUS_SESSION_BUS_ADDRESS=unix:abstract=$abstract" ""
t kde_silent_bus five "${kde[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: the session bus at $run/silentbus did not answer within @(1[0-9][0-9][0-9]|2000) ms; see whether it is stopped or busy)"
t empty_displays five "${kde[*]} $ok DISPLAY= WAYLAND_DISPLAY=" ""
# ENAMETOOLONG's text: glibc's "File name too long", musl's "Filename too long".
too_long='File*name too long'
t bus_path_107 five "${kde[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$(long "$work/sock" 106)b" ""
t bus_path_108 five "${kde[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$sock_108" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: no session bus at $sock_108: $too_long; *)"
t runtime_dir_108 five "${kde[*]} XDG_RUNTIME_DIR=$(long "$work/sock" 104)" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: no session bus at $(long "$work/sock" 104)/bus: $too_long; *)"

t gnome_error five "${gnome[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/errorbus" \
	"$not GNOME (org.example.Error?\\[2J: no way ?]0;title?)"
# The fixture's delay of 500 made 660: a database that holds other values.
t gnome_other_values five "${gnome[*]} $ok" \
	"$not GNOME ($config/dconf/user does not hold /org/gnome/desktop/peripherals/keyboard/delay after dconf took it)" \
	true "perl -pi -e 's/\\xf4\\x01\\x00\\x00\\x00u/\\x94\\x02\\x00\\x00\\x00u/' \"\$config/dconf/user\""
t gnome five "${gnome[*]} $ok" ""
# Past 1 MB, and past what typra reads back: it can't tell, and says so.
t gnome_big_database five "${gnome[*]} $ok" "" true "truncate -s 3M \"\$config/dconf/user\""
t gnome_huge_database five "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, so it may have changed, but $config/dconf/user is larger than typra reads back (16 MB))" \
	true "truncate -s 17M \"\$config/dconf/user\""
t gnome_xdg_config_home five "${gnome[*]} $ok XDG_CONFIG_HOME=$work/xdg" \
	"$not GNOME (dconf took it, but $work/xdg/dconf/user: No such file or directory)"

t gnome_services_config five "${gnome[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/realbus XDG_CONFIG_HOME=$work/xdg" "" \
	"[ -s $work/servicecfg/dconf/user ] && [ ! -e $work/xdg/dconf/user ]"

t sway_4095 five "SWAYSOCK=$run/sway_4095" ""
t sway_4096 five "SWAYSOCK=$run/sway_4096" "$not sway ($run/sway_4096: sway's answer is too long)"
t sway_error_text five "SWAYSOCK=$run/swayerror" "$not sway (sway said: no way ?\\[2J \"x\")"
t sway_silent five "SWAYSOCK=$run/sway_silent" \
	"$not sway ($run/sway_silent: sway did not answer within 2000 ms)"
# A sway gone mid-answer is a cause, never a wait to the deadline or a spin.
t sway_closed five "SWAYSOCK=$run/swayclose" \
	"$not sway ($run/swayclose: sway closed the connection without a whole answer)" \
	"[ \$took -lt 1000 ]"
t sway_half_header five "SWAYSOCK=$run/swayhalf" \
	"$not sway ($run/swayhalf: sway closed the connection without a whole answer)" \
	"[ \$took -lt 1000 ]"
t sway_sock_107 five "SWAYSOCK=$sock_107" ""
t sway_sock_108 five "SWAYSOCK=$sock_108" "$not sway ($sock_108: $too_long)"
t sway_empty_wayland five "SWAYSOCK=$run/sway_4095 WAYLAND_DISPLAY=" ""

# A silent bus asked which desktop runs, then GNOME's wait on it: sway
# waits only what they left of the run, and the run ends within its bound.
t gnome_sway_silent five "XDG_CURRENT_DESKTOP=GNOME DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus SWAYSOCK=$run/sway_silent" \
	"$not GNOME (the session bus at $run/silentbus did not answer within @(2000|1[0-9][0-9][0-9]) ms; see whether it is stopped or busy); sway (@($run/sway_silent: sway did not answer within @([0-9]|[1-4][0-9]|50) ms|no time left))"

# Every wait at once: a silent bus, a silent sway. One budget for the run:
# the bus's question of which desktop runs takes its 1000 ms, KWin's notice
# what is left of its 2000, and sway what little is left, or none.
t one_budget five "${kde[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus SWAYSOCK=$run/sway_silent" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: the session bus at $run/silentbus did not answer within @(1[0-9][0-9][0-9]|2000) ms; see whether it is stopped or busy); sway (@(no time left|$run/sway_silent: sway did not answer within @([0-9]|[1-9][0-9]) ms))" \
	'[ "$(held)" = "$new" ]'

# Signals at any point of KDE's write: all three keys or none, and no
# temporary file or lock; one the caller ignores ends nothing. (A background job
# of this script starts with SIGINT ignored.) A stopped typra (3 s), then
# continued: the same.
signalled() {  # SIGNAL DELAY [ignored]: how it ended, and what it left
	fresh
	rm -f "$work/pid" "$work/rc"
	# Ignored from the fork on, as a caller's nohup leaves it.
	[ -n "$3" ] && trap '' "$1"
	# A shell of its own tells typra's pid and status: on a busy machine pids
	# come round again, and this script's wait could answer with the status
	# of an older job that had the same pid.
	(
		"${user[@]}" "${kde[@]}" "$ok" "$work/bin/typra" 5 </dev/null >"$work/out" 2>"$work/err" &
		echo $! >"$work/pid"
		wait $!
		echo $? >"$work/rc"
	) &
	local reporter=$! pid
	[ -n "$3" ] && trap - "$1"
	until [ -s "$work/pid" ]; do sleep 0.001; done
	pid=$(cat "$work/pid")
	sleep "$2"
	kill -"$1" "$pid" 2>/dev/null
	[ "$1" = STOP ] && { sleep 3; kill -CONT "$pid"; }
	for _ in $(seq 1000); do [ -s "$work/rc" ] && break; sleep 0.01; done
	wait "$reporter" 2>/dev/null
	local rc h
	rc=$(cat "$work/rc" 2>/dev/null) || rc=unknown
	h=$(held)
	why=
	{ [ "$h" = "$new" ] || [ "$h" = "$old" ]; } || why+=" holds [$h]"
	[ -n "$(eval "$leftover")" ] && why+=" left behind: $(ls "$config")"
	[ -n "$3" ] && [ $rc != 0 ] && why+=" status $rc though ignored"
	local name=signal$1after$2${3:+ignored}
	if [ -z "$why" ]; then
		pass "$name" "(status $rc, [$h])"
	else
		fail "$name:$why"
	fi
}
for sig in TERM INT HUP; do
	for delay in 0 0.001 0.002 0.004; do signalled $sig $delay ""; done
done
for sig in INT HUP; do
	for delay in 0.001 0.002 0.004; do signalled $sig $delay ignored; done
done
signalled STOP 0.001 ""

results hostile
