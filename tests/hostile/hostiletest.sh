#!/bin/bash
# typra against hostile or unlucky surroundings: session buses that stall,
# lie or answer big-endian, sway sockets with odd replies, kwriteconfig that
# hangs, chatters, fails halfway or writes nothing, FIFOs for settings
# files, paths at the socket's limit. Every case: exit 0, the exact message,
# at most one clean line on standard error, and the whole run within the
# bound typra states (2.5 s), checked with room.
# Usage: hostiletest.sh TYPRA FAKEBUS FAKESWAY
set -uo pipefail
export LC_ALL=C.UTF-8
typra=$1 fakebus=$2 fakesway=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../lib.sh"

real=$(command -v kwriteconfig6 || command -v kwriteconfig5) ||
	unavailable "kwriteconfig5 is not installed (libkf5config-bin)"
command -v dbus-daemon >/dev/null || unavailable "dbus-daemon is not installed"

# The bound typra states, and the limit a case may take on a loaded machine.
limitms=3500

workspace
chmod 755 "$work"
mkdir -m 755 "$work/bin" "$work/stubs" "$work/sock"
mkdir -m 700 "$work/run" "$work/home"
cp "$typra" "$fakebus" "$fakesway" "$work/bin/"
cp "$here/kwriteconfig.sh" "$work/stubs/kwriteconfig6"
cp "$here/kwriteconfig.sh" "$work/stubs/kwriteconfig5"
chmod 755 "$work"/bin/* "$work"/stubs/*
[ ${#asuser[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home" "$work/sock"
run=$work/run home=$work/home
user=("${asuser[@]}" env -i HOME="$home" PATH=/usr/bin:/bin)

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
start okbus "$work/bin/fakebus" "path:$run/okbus" ok
start bigbus "$work/bin/fakebus" "path:$run/bigbus" bigendian
start silentbus "$work/bin/fakebus" "path:$run/silentbus" silent
start errorbus "$work/bin/fakebus" "path:$run/errorbus" error \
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
[ ${#asuser[@]} = 0 ] || chown 65534:65534 "$work/servicecfg"
"${user[@]}" XDG_CONFIG_HOME="$work/servicecfg" dbus-daemon --session --nofork \
	--address="unix:path=$run/realbus" --print-address=1 >"$work/realbus.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$run/realbus" ] && break; sleep 0.05; done
[ -S "$run/realbus" ] || unavailable "dbus-daemon did not start"

# sway: replies of 4095 bytes (the most that fits) and 4096, an error text
# with JSON escapes, silence, a close before any answer or after half a
# header.
swayok='[{"success":true},{"success":true}]'
printf '%-4095s' "$swayok" >"$work/reply4095"
printf '%-4096s' "$swayok" >"$work/reply4096"
printf '%s' '[{"success":false,"error":"no\nway \u001b[2J\t\"x\""},{"success":true}]' >"$work/replyerror"
printf '%s' "$swayok" >"$work/replyok"
chmod 644 "$work"/reply*
start sway4095 "$work/bin/fakesway" "$run/sway4095" "$work/reply4095"
start sway4096 "$work/bin/fakesway" "$run/sway4096" "$work/reply4096"
start swayerror "$work/bin/fakesway" "$run/swayerror" "$work/replyerror"
start swaysilent "$work/bin/fakesway" "$run/swaysilent" silent
start swayclose "$work/bin/fakesway" "$run/swayclose" close
start swayhalf "$work/bin/fakesway" "$run/swayhalf" half
# Socket paths of 107 bytes (the most sun_path takes) and 108.
long() {  # DIR LENGTH: a path under DIR of exactly LENGTH bytes
	local p=$1/
	while [ ${#p} -lt $(($2 - 1)) ]; do p+=s; done
	echo "${p}k"
}
sock107=$(long "$work/sock" 107) sock108=$(long "$work/sock" 108)
start sway107 "$work/bin/fakesway" "$sock107" "$work/replyok"
start bus107 "$work/bin/fakebus" "path:$(long "$work/sock" 106)b" ok

config=$home/.config
kde=(XDG_CURRENT_DESKTOP=KDE PATH="$work/stubs:/usr/bin:/bin" REAL="$real" HUNG="$work/hung")
gnome=(XDG_CURRENT_DESKTOP=GNOME)

# Each case starts from these settings files.
fresh() {
	rm -rf "$config" "$work/xdg"
	mkdir -p "$config/dconf" "$work/xdg"
	printf '[Keyboard]\nRepeatDelay=300\nRepeatRate=40\n' >"$config/kcminputrc"
	cp "$here/../fuzz/corpus/dconf/fixture" "$config/dconf/user"
	[ ${#asuser[@]} = 0 ] || chown -R 65534:65534 "$config" "$work/xdg"
	: >"$work/hung"
	chmod 666 "$work/hung"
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
	local env=$1 wanterr=$2 check=${3:-true} setup=${4:-true}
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
	[[ $err == $wanterr ]] || why+=" stderr [$err] (wanted [$wanterr])"
	{ [ -z "$err" ] || [ "$lines" = 1 ]; } || why+=" $lines lines"
	LC_ALL=C grep -q '[[:cntrl:]]' <<<"$err" && why+=" a control character"
	[ $took -le $limitms ] || why+=" ${took} ms"
	eval "$check" || why+=" [$check] failed"
	note="(${took} ms)" why=${why# }
	[ -z "$why" ]
}

ok="DBUS_SESSION_BUS_ADDRESS=unix:path=$run/okbus"
not="typra: keyboard repeat not changed:"
new="500 30 repeat" old="300 40 -"
# The kwriteconfig it hung in is gone too.
nohung='for p in $(cat "$work/hung"); do ! kill -0 $p 2>/dev/null || exit 1; done'

t kde five "${kde[*]} STUB=pass $ok" "" '[ "$(held)" = "$new" ]'
t kdechatty five "${kde[*]} STUB=chatty $ok" "" '[ "$(held)" = "$new" ]'
# Its own 2 s, or less on a machine so loaded that the run has used some.
t kdehang five "${kde[*]} STUB=hang $ok" \
	"$not KDE Plasma (kwriteconfig6: still running after @(2000|1[0-9][0-9][0-9]) ms, killed; putting RepeatDelay back failed: kwriteconfig6: still running after * ms, killed)" \
	"[ \"\$(held)\" = \"$old\" ] && $nohung"
t kdefailshalfway five "${kde[*]} STUB=failrate $ok" \
	"$not KDE Plasma (kwriteconfig6: exited with status 3; the keys before it were put back)" \
	'[ "$(held)" = "$old" ]'
t kdewritesnothing five "${kde[*]} STUB=nothing $ok" \
	"$not KDE Plasma ($config/kcminputrc does not hold RepeatDelay=500 after writing it)"
fifo() { rm -f "$1" && mkfifo -m 666 "$1"; }
t kdefifo five "${kde[*]} STUB=pass $ok" \
	"$not KDE Plasma ($config/kcminputrc: not a regular file (a FIFO or device?), not read)" \
	true 'fifo "$config/kcminputrc"'
t gnomefifo five "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, but $config/dconf/user: not a regular file (a FIFO or device?), not read)" \
	true 'fifo "$config/dconf/user"'
t gnomesymlink five "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, but $config/dconf/user: a symbolic link, not followed)" \
	true 'rm "$config/dconf/user" && ln -s /dev/zero "$config/dconf/user"'
t kdetoolarge five "${kde[*]} STUB=pass $ok" \
	"$not KDE Plasma ($config/kcminputrc: larger than typra reads)" \
	true 'head -c 70000 /dev/zero | tr "\\0" "#" >>"$config/kcminputrc"' 
t kdexdgconfighome five "${kde[*]} STUB=pass $ok XDG_CONFIG_HOME=$work/xdg" "" \
	"[ \"\$(held $work/xdg/kcminputrc)\" = \"$new\" ] && [ \"\$(held)\" = \"$old\" ]"
t kdebigendianbus five "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bigbus" ""
t kdeabstractbus five "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:abstract=$abstract" ""
t kdesilentbus five "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: the session bus at $run/silentbus did not answer within @(1[0-9][0-9][0-9]|2000) ms; see whether it is stopped or busy)"
t emptydisplays five "${kde[*]} STUB=pass $ok DISPLAY= WAYLAND_DISPLAY=" ""
t buspath107 five "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$(long "$work/sock" 106)b" ""
t buspath108 five "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$sock108" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: no session bus at $sock108: File name too long; *)"
t runtimedir108 five "${kde[*]} STUB=pass XDG_RUNTIME_DIR=$(long "$work/sock" 104)" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: no session bus at $(long "$work/sock" 104)/bus: File name too long; *)"

t gnomeerror five "${gnome[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/errorbus" \
	"$not GNOME (org.example.Error?\\[2J: no way ?]0;title?)"
# The fixture's delay of 500 made 660: a database that holds other values.
t gnomeothervalues five "${gnome[*]} $ok" \
	"$not GNOME ($config/dconf/user does not hold /org/gnome/desktop/peripherals/keyboard/delay after dconf took it)" \
	true "perl -pi -e 's/\\xf4\\x01\\x00\\x00\\x00u/\\x94\\x02\\x00\\x00\\x00u/' \"\$config/dconf/user\""
t gnome five "${gnome[*]} $ok" ""
t gnomexdgconfighome five "${gnome[*]} $ok XDG_CONFIG_HOME=$work/xdg" \
	"$not GNOME (dconf took it, but $work/xdg/dconf/user: No such file or directory)"

t gnomeservicesconfig five "${gnome[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/realbus XDG_CONFIG_HOME=$work/xdg" "" \
	"[ -s $work/servicecfg/dconf/user ] && [ ! -e $work/xdg/dconf/user ]"

t sway4095 five "SWAYSOCK=$run/sway4095" ""
t sway4096 five "SWAYSOCK=$run/sway4096" "$not sway ($run/sway4096: sway's answer is too long)"
t swayerrortext five "SWAYSOCK=$run/swayerror" "$not sway (sway said: no way ?\\[2J \"x\")"
t swaysilent five "SWAYSOCK=$run/swaysilent" \
	"$not sway ($run/swaysilent: sway did not answer within 2000 ms)"
# A sway gone mid-answer is a cause, never a wait to the deadline or a spin.
t swayclosed five "SWAYSOCK=$run/swayclose" \
	"$not sway ($run/swayclose: sway closed the connection without a whole answer)" \
	"[ \$took -lt 1000 ]"
t swayhalfheader five "SWAYSOCK=$run/swayhalf" \
	"$not sway ($run/swayhalf: sway closed the connection without a whole answer)" \
	"[ \$took -lt 1000 ]"
t swaysock107 five "SWAYSOCK=$sock107" ""
t swaysock108 five "SWAYSOCK=$sock108" "$not sway ($sock108: File name too long)"
t swayemptywayland five "SWAYSOCK=$run/sway4095 WAYLAND_DISPLAY=" ""

# A silent bus asked which desktop runs, then GNOME's wait on it: sway
# waits only what they left of the run, and the run ends within its bound.
t gnomeswaysilent five "XDG_CURRENT_DESKTOP=GNOME DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus SWAYSOCK=$run/swaysilent" \
	"$not GNOME (the session bus at $run/silentbus did not answer within @(2000|1[0-9][0-9][0-9]) ms; see whether it is stopped or busy); sway (@($run/swaysilent: sway did not answer within @([0-9]|[1-4][0-9]|50) ms|no time left))"

# Every wait at once: a silent bus, a hung kwriteconfig, a silent sway. One
# budget for the run: the bus's question of which desktop runs takes 250 ms
# of its 2300, KDE's write what is left less the 200 kept for undoing it,
# the undo those 200 (it fails too, the file as it was); sway gets none of
# it and is named.
t onebudget five "${kde[*]} STUB=hang XDG_CURRENT_DESKTOP=KDE DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus SWAYSOCK=$run/swaysilent" \
	"$not KDE Plasma (kwriteconfig6: still running after @(1[0-9][0-9][0-9]|2000) ms, killed; putting RepeatDelay back failed: kwriteconfig6: still running after @([0-9]|[1-9][0-9]|1[0-9][0-9]|200) ms, killed); sway (no time left)" \
	"$nohung && [ \"\$(held)\" = \"$old\" ]"

# A signal while the keys are written (the stand-in sends it to typra as it
# writes RepeatRate): all three land; then typra ends as the signal asks,
# its message out, or goes on to KWin's notice when its caller ignored it
# (nohup; a script's `typra 5 &`).
# SIGNAL STATUS HOW: how typra is started (sh's & ignores SIGINT).
signals=(
	"TERM 143 direct"
	"INT 130 direct"
	"HUP 129 direct"
	"HUP 0 nohup"
	"INT 0 background"
)
for row in "${signals[@]}"; do
	read -r sig want how <<<"$row"
	case $how in
	direct) start=("$work/bin/typra" 5) ;;
	nohup) start=(nohup "$work/bin/typra" 5) ;;
	background) start=(sh -c '"$0" 5 & wait $!' "$work/bin/typra") ;;
	esac
	fresh
	# (bash's own note of the signal's name kept out of the log)
	{
		"${user[@]}" "${kde[@]}" STUB=signalrate SIG="$sig" "$ok" timeout -s KILL 10 \
			setsid -w "${start[@]}" </dev/null >"$work/out" 2>"$work/err"
		rc=$?
	} 2>/dev/null
	name=sig$(tr '[:upper:]' '[:lower:]' <<<"$sig")$how
	if [ $rc = "$want" ] && [ "$(cat "$work/out")" = "$fast" ] && [ "$(held)" = "$new" ] &&
		{ [ "$want" != 0 ] || [ ! -s "$work/err" ]; }; then
		pass "$name"
	else
		fail "$name: status $rc (wanted $want) stdout [$(cat "$work/out")] holds [$(held)] stderr [$(cat "$work/err")]"
	fi
done

results hostile
