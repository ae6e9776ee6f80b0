#!/bin/bash
# typra 5 beside each desktop's own commands doing the same, paired: GNOME
# (three `gsettings set`) and KDE Plasma (kwriteconfig three times and the
# KConfig notification through `gdbus emit`), under a session bus of its own
# with dconf and, for KDE, a headless kwin_wayland. Every run is checked
# (bench/pairs.cpp): other values put in place before it, and after it the
# store holds the preset and, for KDE, one more ConfigChanged reached the
# bus. Wall time (pairs, typra started directly) and instructions of every
# process involved (callgrind, children traced), as an unprivileged user in
# a temporary HOME. Prints a markdown table.
# Usage: bench/desktops.sh [BUILD]   (needs valgrind, dbus-run-session,
#   gsettings, gdbus, dbus-monitor, kwin_wayland, kwriteconfig6 or 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${TYPRA_BENCH_INSIDE:-}" ]; then
	. bench/session.sh
	in_session "$0" "$build" gsettings gdbus dbus-monitor kwin_wayland
fi

work=$TYPRA_BENCH_INSIDE
. "$work/session.sh"
typra=$work/typra
k=org.gnome.desktop.peripherals.keyboard
gnome="gsettings set $k repeat true; gsettings set $k delay 500; gsettings set $k repeat-interval 33"
gnome_reset="gsettings set $k repeat false; gsettings set $k delay 250; gsettings set $k repeat-interval 50"
gnome_check="[ \"\$(gsettings get $k repeat) \$(gsettings get $k delay) \$(gsettings get $k repeat-interval)\" = 'true uint32 500 uint32 33' ]"
gsettings get $k delay >/dev/null  # dconf-service started before timing

kwrite=$(command -v kwriteconfig6 || command -v kwriteconfig5) ||
	{ echo "bench: needs kwriteconfig6 or kwriteconfig5" >&2; exit 77; }
kw="$kwrite --file kcminputrc --group Keyboard --key"
kde="$kw RepeatDelay 500; $kw RepeatRate 30; $kw KeyRepeat repeat;"
kde+=" gdbus emit --session --object-path /kcminputrc --signal org.kde.kconfig.notify.ConfigChanged"
kde+=" \"{'Keyboard': [b'RepeatDelay', b'RepeatRate', b'KeyRepeat']}\""
kde_reset="$kw RepeatDelay 250; $kw RepeatRate 20; $kw KeyRepeat false"
# KWin's reload: one more ConfigChanged on the bus than at the last check.
signals=$work/signals seen=$work/seen
echo 0 >"$seen"
kde_check="grep -qx 'RepeatDelay=500' $HOME/.config/kcminputrc &&
	grep -qx 'RepeatRate=30' $HOME/.config/kcminputrc &&
	grep -qx 'KeyRepeat=repeat' $HOME/.config/kcminputrc &&
	for i in \$(seq 200); do n=\$(grep -c 'member=ConfigChanged' $signals || true);
		[ \$n -gt \$(cat $seen) ] && echo \$n >$seen && exit 0; sleep 0.005; done; exit 1"

# A KWin of the bench's own, as tests/wayland starts one (a copy holds no
# file capability), and the bus monitor that counts its reloads. Started
# after GNOME's runs: KWin's name on the bus would make the session KDE's.
start_kwin() {
	cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
	QT_QPA_PLATFORM=offscreen "$work/kwin_wayland" --virtual --socket typra-bench \
		>"$work/kwin.log" 2>&1 &
	kwin=$!
	dbus-monitor --session "type='signal',interface='org.kde.kconfig.notify',member='ConfigChanged'" \
		>"$signals" 2>/dev/null &
	monitor=$!
	trap 'kill $kwin $monitor 2>/dev/null' EXIT
	for _ in $(seq 200); do
		[ -S "$XDG_RUNTIME_DIR/typra-bench" ] && break
		sleep 0.05
	done
	[ -S "$XDG_RUNTIME_DIR/typra-bench" ] || { echo "bench: kwin_wayland did not start" >&2; exit 1; }
	grep -q "member=NameAcquired" "$signals" 2>/dev/null || sleep 0.2
}

echo "| desktop | command | mean wall time (ms) | instructions (all processes) | wall time ratio (median of pairs) |"
echo "|---|---|---|---|---|"
ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
for desktop in GNOME KDE; do
	if [ $desktop = GNOME ]; then
		own=$gnome reset=$gnome_reset check=$gnome_check own_name="three \`gsettings set\`"
		unset WAYLAND_DISPLAY
	else
		start_kwin
		own=$kde reset=$kde_reset check=$kde_check
		own_name="$(basename "$kwrite") three times, \`gdbus emit\`"
		export WAYLAND_DISPLAY=typra-bench
	fi
	out=$(mean $desktop "$reset" "$check" -- "$typra" 5 -- /bin/sh -c "$own")
	read -r a b ratio q1 q3 <<<"$out"
	# Assigned first: a failed count ends the bench.
	na=$(instructions $desktop "$reset" "$check" "$typra" 5)
	nb=$(instructions $desktop "$reset" "$check" /bin/sh -c "$own")
	echo "| $desktop | \`typra 5\` | $(ms "$a") | $na | $ratio ($q1 to $q3) |"
	echo "| $desktop | $own_name | $(ms "$b") | $nb | |"
done
echo
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores; typra started directly, each desktop's own"
echo "commands through one sh -c; every run checked (the store read back, KWin's reload signal seen)."
