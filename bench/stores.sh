#!/bin/bash
# typra 5 beside each desktop's own commands for its own store, paired, on
# an X11 session of the bench's own (an Xvfb and a session bus with the
# store's service, as an unprivileged user in a temporary HOME): XFCE (three
# `xfconf-query`), Cinnamon and MATE (three `gsettings set` on their
# schemas). typra sets XKB as well each time. LXQt has no command-line tool
# of its own: typra alone. Wall time (hyperfine) and instructions of every
# process involved (callgrind, children traced). Prints a markdown table.
# Usage: bench/stores.sh [BUILD]   (needs hyperfine, valgrind, Xvfb, dbus-run-session,
#   xfconf-query, gsettings)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${TYPRA_BENCH_INSIDE:-}" ]; then
	. bench/session.sh
	insession "$0" "$build" Xvfb gsettings xfconf-query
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
c=org.cinnamon.desktop.peripherals.keyboard
cinnamon="gsettings set $c repeat true; gsettings set $c delay 500; gsettings set $c repeat-interval 33"
m=org.mate.peripherals-keyboard
mate="gsettings set $m repeat true; gsettings set $m delay 500; gsettings set $m rate 30"
# xfconfd and dconf-service started before timing.
sh -c "$xfce" && gsettings get $c delay >/dev/null

echo "| desktop | command | mean wall time (ms) | instructions (all processes) |"
echo "|---|---|---|---|"
for desktop in XFCE X-Cinnamon MATE LXQt; do
	case $desktop in
	XFCE) own=$xfce ownname="three \`xfconf-query\`" ;;
	X-Cinnamon) own=$cinnamon ownname="three \`gsettings set\`" ;;
	MATE) own=$mate ownname="three \`gsettings set\`" ;;
	LXQt) own= ownname= ;;
	esac
	name=${desktop#X-}
	if [ -n "$own" ]; then
		mapfile -t t < <(mean $desktop "sh -c '$typra 5 >/dev/null'" "sh -c \"$own\"")
	else
		mapfile -t t < <(mean $desktop "sh -c '$typra 5 >/dev/null'")
	fi
	echo "| $name | \`typra 5\` | ${t[0]} | $(instructions $desktop "$typra 5") |"
	[ -z "$own" ] || echo "| $name | $ownname | ${t[1]} | $(instructions $desktop "$own") |"
done
echo
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores; each command through sh -c; typra sets"
echo "XKB on the same Xvfb as well. LXQt's own settings tool is graphical only."
