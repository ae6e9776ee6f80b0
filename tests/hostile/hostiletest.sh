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
cp "$typra" "$work/bin/typra"
cp "$fakebus" "$fakesway" "$work/bin/"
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
# with JSON escapes, silence.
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
# Socket paths of 107 bytes (the most sun_path takes) and 108.
long() {  # DIR LENGTH: a path under DIR of exactly LENGTH bytes
	local p=$1/
	while [ ${#p} -lt $(($2 - 1)) ]; do p+=s; done
	echo "${p}k"
}
sock107=$(long "$work/sock" 107) sock108=$(long "$work/sock" 108)
start sway107 "$work/bin/fakesway" "$sock107" "$work/replyok"
start bus107 "$work/bin/fakebus" "path:$(long "$work/sock" 106)b" ok

usage="typra 1 = slow,  typra 5 = fast "
fast="flooring it"
config=$home/.config
kde=(XDG_CURRENT_DESKTOP=KDE PATH="$work/stubs:/usr/bin:/bin" REAL="$real" HUNG="$work/hung")
gnome=(XDG_CURRENT_DESKTOP=GNOME)
passed=0 failed=0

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

# t NAME "ENV..." WANTERR [CHECK [SETUP]]: typra 5 with that environment;
# WANTERR a pattern for the whole of standard error (without its line
# ending); CHECK a command that must succeed afterwards, SETUP one run first.
t() {
	local name=$1 env=$2 wanterr=$3 check=${4:-true} setup=${5:-true}
	fresh
	eval "$setup"
	local envs
	eval "envs=($env)"
	local began=$(($(date +%s%N) / 1000000))
	# A typra that hangs is ended, and fails on its time.
	"${user[@]}" "${envs[@]}" timeout -s KILL 10 setsid -w "$work/bin/typra" 5 </dev/null \
		>"$work/out" 2>"$work/err"
	local rc=$? took=$(($(date +%s%N) / 1000000 - began))
	local out err lines why=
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
	if [ -z "$why" ]; then
		passed=$((passed + 1))
		echo "ok $name (${took} ms)"
	else
		failed=$((failed + 1))
		echo "FAIL $name:$why"
	fi
}

ok="DBUS_SESSION_BUS_ADDRESS=unix:path=$run/okbus"
not="typra: keyboard repeat not changed:"
new="500 30 repeat" old="300 40 -"
# The kwriteconfig it hung in is gone too.
nohung='for p in $(cat "$work/hung"); do ! kill -0 $p 2>/dev/null || exit 1; done'

t kde "${kde[*]} STUB=pass $ok" "" '[ "$(held)" = "$new" ]'
t kdechatty "${kde[*]} STUB=chatty $ok" "" '[ "$(held)" = "$new" ]'
# Its own 2 s, or less on a machine so loaded that the run has used some.
t kdehang "${kde[*]} STUB=hang $ok" \
	"$not KDE Plasma (kwriteconfig6: still running after @(2000|1[0-9][0-9][0-9]) ms, killed; putting RepeatDelay back failed: kwriteconfig6: still running after * ms, killed)" \
	"[ \"\$(held)\" = \"$old\" ] && $nohung"
t kdefailshalfway "${kde[*]} STUB=failrate $ok" \
	"$not KDE Plasma (kwriteconfig6: exited with status 3; the keys before it were put back)" \
	'[ "$(held)" = "$old" ]'
t kdewritesnothing "${kde[*]} STUB=nothing $ok" \
	"$not KDE Plasma ($config/kcminputrc does not hold RepeatDelay=500 after writing it)"
fifo() { rm -f "$1" && mkfifo -m 666 "$1"; }
t kdefifo "${kde[*]} STUB=pass $ok" \
	"$not KDE Plasma ($config/kcminputrc: not a regular file (a FIFO or device?), not read)" \
	true 'fifo "$config/kcminputrc"'
t gnomefifo "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, but $config/dconf/user: not a regular file (a FIFO or device?), not read)" \
	true 'fifo "$config/dconf/user"'
t gnomesymlink "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, but $config/dconf/user: a symbolic link, not followed)" \
	true 'rm "$config/dconf/user" && ln -s /dev/zero "$config/dconf/user"'
t kdetoolarge "${kde[*]} STUB=pass $ok" \
	"$not KDE Plasma ($config/kcminputrc: larger than typra reads)" \
	true 'head -c 70000 /dev/zero | tr "\\0" "#" >>"$config/kcminputrc"' 
t kdexdgconfighome "${kde[*]} STUB=pass $ok XDG_CONFIG_HOME=$work/xdg" "" \
	"[ \"\$(held $work/xdg/kcminputrc)\" = \"$new\" ] && [ \"\$(held)\" = \"$old\" ]"
t kdebigendianbus "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bigbus" ""
t kdeabstractbus "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:abstract=$abstract" ""
t kdesilentbus "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: the session bus at $run/silentbus did not answer within 2000 ms; run typra inside the Plasma session)"
t emptydisplays "${kde[*]} STUB=pass $ok DISPLAY= WAYLAND_DISPLAY=" ""
# ENAMETOOLONG's text: glibc's "File name too long", musl's "Filename too long".
toolong='File*name too long'
t buspath107 "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$(long "$work/sock" 106)b" ""
t buspath108 "${kde[*]} STUB=pass DBUS_SESSION_BUS_ADDRESS=unix:path=$sock108" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: no session bus at $sock108: $toolong; *)"
t runtimedir108 "${kde[*]} STUB=pass XDG_RUNTIME_DIR=$(long "$work/sock" 104)" \
	"$not KDE Plasma (kcminputrc holds it but KWin was not told: no session bus at $(long "$work/sock" 104)/bus: $toolong; *)"

t gnomeerror "${gnome[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/errorbus" \
	"$not GNOME (org.example.Error?\\[2J: no way ?]0;title?)"
# The fixture's delay of 500 made 660: a database that holds other values.
t gnomeothervalues "${gnome[*]} $ok" \
	"$not GNOME ($config/dconf/user does not hold /org/gnome/desktop/peripherals/keyboard/delay after dconf took it)" \
	true "perl -pi -e 's/\\xf4\\x01\\x00\\x00\\x00u/\\x94\\x02\\x00\\x00\\x00u/' \"\$config/dconf/user\""
t gnome "${gnome[*]} $ok" ""
# Past 1 MB, and past what typra reads back: it can't tell, and says so.
t gnomebigdatabase "${gnome[*]} $ok" "" true "truncate -s 3M \"\$config/dconf/user\""
t gnomehugedatabase "${gnome[*]} $ok" \
	"$not GNOME (dconf took it, so it may have changed, but $config/dconf/user is larger than typra reads back (16 MB))" \
	true "truncate -s 17M \"\$config/dconf/user\""
t gnomexdgconfighome "${gnome[*]} $ok XDG_CONFIG_HOME=$work/xdg" \
	"$not GNOME (dconf took it, but $work/xdg/dconf/user: No such file or directory)"

t gnomeservicesconfig "${gnome[*]} DBUS_SESSION_BUS_ADDRESS=unix:path=$run/realbus XDG_CONFIG_HOME=$work/xdg" "" \
	"[ -s $work/servicecfg/dconf/user ] && [ ! -e $work/xdg/dconf/user ]"

t sway4095 "SWAYSOCK=$run/sway4095" ""
t sway4096 "SWAYSOCK=$run/sway4096" "$not sway ($run/sway4096: sway's answer is too long)"
t swayerrortext "SWAYSOCK=$run/swayerror" "$not sway (sway said: no way ?\\[2J \"x\")"
t swaysilent "SWAYSOCK=$run/swaysilent" \
	"$not sway ($run/swaysilent: sway did not answer within 2000 ms)"
t swaysock107 "SWAYSOCK=$sock107" ""
t swaysock108 "SWAYSOCK=$sock108" "$not sway ($sock108: $toolong)"
t swayemptywayland "SWAYSOCK=$run/sway4095 WAYLAND_DISPLAY=" ""

# Every wait at once: a silent bus, a hung kwriteconfig, a silent sway. One
# budget for the run: sway gets none of it and is named.
t onebudget "${kde[*]} STUB=hang XDG_CURRENT_DESKTOP=GNOME:KDE DBUS_SESSION_BUS_ADDRESS=unix:path=$run/silentbus SWAYSOCK=$run/swaysilent" \
	"$not GNOME (the session bus at $run/silentbus did not answer within 2000 ms; run typra inside the GNOME session); KDE Plasma (kwriteconfig6: still running after * ms, killed*); sway (no time left)" \
	"$nohung"

# SIGTERM while the keys are written: all three land, then typra ends as
# the signal asks, its message out.
fresh
"${user[@]}" "${kde[@]}" STUB=termrate "$ok" timeout -s KILL 10 setsid -w "$work/bin/typra" 5 \
	</dev/null >"$work/out" 2>"$work/err"
rc=$?
if [ $rc = $((128 + 15)) ] && [ "$(cat "$work/out")" = "$fast" ] && [ "$(held)" = "$new" ]; then
	passed=$((passed + 1))
	echo "ok sigtermwhilewriting"
else
	failed=$((failed + 1))
	echo "FAIL sigtermwhilewriting: status $rc stdout [$(cat "$work/out")] holds [$(held)] stderr [$(cat "$work/err")]"
fi

echo "hostile: $passed passed, $failed failed"
[ $failed = 0 ]
