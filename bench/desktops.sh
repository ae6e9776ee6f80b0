#!/bin/bash
# typra 5 beside each desktop's own commands doing the same, paired: GNOME
# (three `gsettings set`) and KDE Plasma (kwriteconfig5 three times and the
# KConfig notification through `gdbus emit`). Wall time (hyperfine) and
# instructions of every process involved (callgrind, children traced), under
# a session bus of its own with dconf, as an unprivileged user in a
# temporary HOME. Prints a markdown table.
# Usage: bench/desktops.sh [BUILD]   (needs hyperfine, valgrind, dbus-run-session)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${TYPRA_BENCH_INSIDE:-}" ]; then
	. bench/session.sh
	insession "$0" "$build" gsettings kwriteconfig5 gdbus
fi

work=$TYPRA_BENCH_INSIDE
. "$work/session.sh"
typra=$work/typra
k=org.gnome.desktop.peripherals.keyboard
gnome="gsettings set $k repeat true; gsettings set $k delay 500; gsettings set $k repeat-interval 33"
kw="kwriteconfig5 --file kcminputrc --group Keyboard --key"
kde="$kw RepeatDelay 500; $kw RepeatRate 30; $kw KeyRepeat repeat;"
kde+=" gdbus emit --session --object-path /kcminputrc --signal org.kde.kconfig.notify.ConfigChanged"
kde+=" \"{'Keyboard': [b'RepeatDelay', b'RepeatRate', b'KeyRepeat']}\""
gsettings get $k delay >/dev/null  # dconf-service started before timing

echo "| desktop | command | mean wall time (ms) | instructions (all processes) |"
echo "|---|---|---|---|"
for desktop in GNOME KDE; do
	if [ $desktop = GNOME ]; then own=$gnome; ownname="three \`gsettings set\`"
	else own=$kde; ownname="kwriteconfig5 three times, \`gdbus emit\`"; fi
	mapfile -t t < <(mean $desktop "sh -c '$typra 5 >/dev/null'" "sh -c \"$own\"")
	echo "| $desktop | \`typra 5\` | ${t[0]} | $(instructions $desktop "$typra 5") |"
	echo "| $desktop | $ownname | ${t[1]} | $(instructions $desktop "$own") |"
done
echo
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores; each command through sh -c."
