#!/bin/bash
# typra 5 beside sway's own client doing the same (one swaymsg with both
# commands), against a headless sway of its own: wall time (hyperfine) and
# the client's instructions per run (callgrind). Prints a markdown table.
# Runs everything as an unprivileged user with an empty environment.
# Usage: bench/sway.sh [BUILD]   (needs sway, wtype, hyperfine, valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
build=${1:-build}
for tool in sway swaymsg wtype hyperfine valgrind setpriv; do
	command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
done

workspace
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home"
[ ${#asuser[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home"
cp "$build/typra" "$work/typra"  # a copy holds no file capability
chmod 755 "$work/typra"
printf 'xwayland disable\n' >"$work/config"
chmod 644 "$work/config"
user=("${asuser[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin)

"${user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
	sway -c "$work/config" >/dev/null 2>&1 &
pids+=($!)
sock= display=
for _ in $(seq 50); do
	sock=$(ls "$work"/run/sway-ipc.*.sock 2>/dev/null | head -1 || true)
	display=$(ls "$work/run" | grep -E '^wayland-[0-9]+$' | head -1 || true)
	[ -n "$sock" ] && [ -n "$display" ] && break
	sleep 0.1
done
[ -n "$sock" ] && [ -n "$display" ] || { echo "bench: sway did not start" >&2; exit 1; }
session=(WAYLAND_DISPLAY="$display" SWAYSOCK="$sock")
# A seat keyboard, so each change reaches a keyboard as in a real session.
"${user[@]}" "${session[@]}" wtype -s 600000 x &
pids+=($!)
sleep 0.3

swaymsg="swaymsg input type:keyboard repeat_delay 500, input type:keyboard repeat_rate 30"
names=("typra 5" "swaymsg (the same two commands)")
commands=("$work/typra 5" "$swaymsg")

instructions() {  # command...
	"${user[@]}" "${session[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
		"$@" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

"${user[@]}" "${session[@]}" hyperfine -N --warmup 20 --runs 300 \
	--export-json "$work/home/times.json" "${commands[@]}" >"$work/hyperfine.log" 2>&1 ||
	{ cat "$work/hyperfine.log" >&2; exit 1; }
mapfile -t means < <(grep -o '"mean": [0-9.e-]*' "$work/home/times.json" | awk '{ printf "%.0f\n", $2 * 1e6 }')

echo "| command | instructions per run | mean wall time (us) |"
echo "|---|---|---|"
echo "| \`typra 5\` | $(instructions "$work/typra" 5) | ${means[0]} |"
echo "| \`${names[1]}\` | $(instructions swaymsg input type:keyboard repeat_delay 500, input type:keyboard repeat_rate 30) | ${means[1]} |"
echo
echo "Ratio (typra / swaymsg wall time): $(awk -v a="${means[0]}" -v b="${means[1]}" 'BEGIN { printf "%.2f", a / b }')." \
	"Measured $(date -u +%Y-%m-%d) on $(nproc) cores against a headless sway $(sway --version | awk '{ print $3 }')."
