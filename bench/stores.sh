#!/bin/bash
# typra 5 beside each desktop's own commands for its own store, paired, on
# an X11 session of the bench's own (an Xvfb and a session bus with the
# store's service, as an unprivileged user in a temporary HOME): XFCE (three
# `xfconf-query`), Cinnamon and MATE (three `gsettings set` on their
# schemas). typra sets XKB as well each time. LXQt has no command-line tool
# of its own: typra alone. Every run is checked (bench/pairs.cpp): other
# values put in place before it, the store holding the preset after it.
# Wall time (pairs, typra started directly) and instructions of every
# process involved (callgrind, children traced). Prints a markdown table.
# Usage: bench/stores.sh [BUILD]   (needs valgrind, Xvfb, dbus-run-session,
#   xfconf-query, gsettings)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${TYPRA_BENCH_INSIDE:-}" ]; then
	. bench/session.sh
	in_session "$0" "$build" Xvfb gsettings xfconf-query
fi

work=$TYPRA_BENCH_INSIDE
. "$work/session.sh"
typra=$work/typra
Xvfb -displayfd 3 -noreset -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
for _ in $(seq 100); do
	grep -q '^[0-9]' "$work/displayfd" 2>/dev/null && break
	sleep 0.1
done
export DISPLAY=:$(head -1 "$work/displayfd")

q="xfconf-query -c keyboards -p /Default/KeyRepeat"
xfce="$q -n -t bool -s true; $q/Delay -n -t int -s 500; $q/Rate -n -t int -s 30"
xfce_reset="$q -n -t bool -s false; $q/Delay -n -t int -s 250; $q/Rate -n -t int -s 20"
xfce_check="[ \"\$($q) \$($q/Delay) \$($q/Rate)\" = 'true 500 30' ]"
# Each desktop: its own commands, the reset and the check.
c=org.cinnamon.desktop.peripherals.keyboard
cinnamon="gsettings set $c repeat true; gsettings set $c delay 500; gsettings set $c repeat-interval 33"
cinnamon_reset="gsettings set $c repeat false; gsettings set $c delay 250; gsettings set $c repeat-interval 50"
cinnamon_check="[ \"\$(gsettings get $c repeat) \$(gsettings get $c delay) \$(gsettings get $c repeat-interval)\" = 'true uint32 500 uint32 33' ]"
m=org.mate.peripherals-keyboard
mate="gsettings set $m repeat true; gsettings set $m delay 500; gsettings set $m rate 30"
mate_reset="gsettings set $m repeat false; gsettings set $m delay 250; gsettings set $m rate 20"
mate_check="[ \"\$(gsettings get $m repeat) \$(gsettings get $m delay) \$(gsettings get $m rate)\" = 'true 500 30' ]"
conf=$HOME/.config/lxqt/session.conf
mkdir -p "${conf%/*}"
lxqt_reset="printf '[Keyboard]\\ndelay=250\\ninterval=50\\n' >$conf"
lxqt_check="grep -qx 'delay=500' $conf && grep -qx 'interval=33' $conf"
# xfconfd and dconf-service started before timing.
sh -c "$xfce" && gsettings get $c delay >/dev/null

ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
echo "| desktop | command | mean wall time (ms) | instructions (all processes) | wall time ratio (median of pairs) |"
echo "|---|---|---|---|---|"
for desktop in XFCE X-Cinnamon MATE LXQt; do
	name=${desktop#X-}
	lower=$(echo "$name" | tr A-Z a-z)
	reset=${lower}_reset check=${lower}_check
	reset=${!reset} check=${!check}
	case $name in
	XFCE) own=$xfce own_name="three \`xfconf-query\`" ;;
	Cinnamon) own=$cinnamon own_name="three \`gsettings set\`" ;;
	MATE) own=$mate own_name="three \`gsettings set\`" ;;
	LXQt) own= own_name= ;;
	esac
	if [ -n "$own" ]; then
		out=$(mean $desktop "$reset" "$check" -- "$typra" 5 -- /bin/sh -c "$own")
		read -r a b ratio q1 q3 <<<"$out"
		# Assigned first: a failed count ends the bench.
		na=$(instructions $desktop "$reset" "$check" "$typra" 5)
		nb=$(instructions $desktop "$reset" "$check" /bin/sh -c "$own")
		echo "| $name | \`typra 5\` | $(ms "$a") | $na | $ratio ($q1 to $q3) |"
		echo "| $name | $own_name | $(ms "$b") | $nb | |"
	else
		a=$(mean $desktop "$reset" "$check" -- "$typra" 5)
		na=$(instructions $desktop "$reset" "$check" "$typra" 5)
		echo "| $name | \`typra 5\` | $(ms "$a") | $na | |"
	fi
done
echo
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores; typra started directly, each desktop's own"
echo "commands through one sh -c; every run checked (the store read back). typra sets XKB on the"
echo "same Xvfb as well. LXQt's own settings tool is graphical only."
