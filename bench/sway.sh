#!/bin/bash
# typra 5 beside sway's own client doing the same (one swaymsg with both
# commands), against a headless sway of its own: wall time (bench/pairs.cpp,
# every run checked) and the client's instructions per run (callgrind).
# Prints a markdown table.
# Runs everything as an unprivileged user with an empty environment.
# Usage: bench/sway.sh [BUILD]   (needs sway, wtype, valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
. bench/session.sh
build=${1:-build}
for tool in sway swaymsg wtype valgrind setpriv; do
	command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 77; }
done

workspace
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home"
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home"
cp "$build/typra" "$work/typra"  # a copy holds no file capability
chmod 755 "$work/typra"
printf 'xwayland disable\n' >"$work/config"
chmod 644 "$work/config"
user=("${as_user[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin)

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

swaymsg=$(command -v swaymsg)
tools "$build" "$work"
reset="$swaymsg input type:keyboard repeat_delay 250, input type:keyboard repeat_rate 20 >/dev/null"
# sway 1.8 on lists each keyboard's repeat: every run read back; 1.7 lists
# none, and its runs are checked by their status and standard error alone.
check="$swaymsg -t get_inputs -r | grep -q '\"repeat_delay\": 500,' &&
	$swaymsg -t get_inputs -r | grep -q '\"repeat_rate\": 30,'"
checked="every run checked (sway's inputs read back)"
if ! "${user[@]}" "${session[@]}" "$swaymsg" -t get_inputs -r | grep -q repeat_delay; then
	check=true checked="every run checked by status and standard error (sway 1.7 lists no repeat)"
fi

instructions() {  # command...
	"${user[@]}" "${session[@]}" sh -c "$reset"
	"${user[@]}" "${session[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
		--log-file="$work/home/vg.log" "$@" >/dev/null 2>"$work/vg.err"
	[ ! -s "$work/vg.err" ] && "${user[@]}" "${session[@]}" sh -c "$check" ||
		{ echo "bench: $* failed under valgrind: $(cat "$work/vg.err")" >&2; exit 1; }
	sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/home/vg.log"
}

out=$("${user[@]}" "${session[@]}" "$work/pairs" 300 20 "$reset" "$check" \
	-- "$work/typra" 5 -- "$swaymsg" input type:keyboard repeat_delay 500, input type:keyboard repeat_rate 30)
read -r a b ratio q1 q3 <<<"$out"
# Assigned first: a failed count ends the bench.
na=$(instructions "$work/typra" 5)
nb=$(instructions "$swaymsg" input type:keyboard repeat_delay 500, input type:keyboard repeat_rate 30)

echo "| command | instructions per run | mean wall time (us) |"
echo "|---|---|---|"
echo "| \`typra 5\` | $na | ${a%.*} |"
echo "| \`swaymsg (the same two commands)\` | $nb | ${b%.*} |"
echo
echo "Ratio (typra / swaymsg wall time, median of 300 pairs): $ratio ($q1 to $q3); $checked." \
	"Measured $(date -u +%Y-%m-%d) on $(nproc) cores against a headless sway $(sway --version | awk '{ print $3 }')."
