#!/bin/bash
# The longest a run of typra 5 takes: every target it tries stalls (a session
# bus that never answers, asked which desktop runs and then GNOME's; a sway
# that never answers). Wall time of each run, beside the bound typra
# states (2.5 s). Prints a markdown table. Runs everything as an
# unprivileged user with an empty environment.
# Usage: bench/stalls.sh [BUILD]   (the build's tests/hostile fakes)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
build=${1:-build}
for f in typra tests/hostile/fake_bus tests/hostile/fake_sway; do
	[ -x "$build/$f" ] || { echo "bench: needs $build/$f (TYPRA_TESTS=ON)" >&2; exit 77; }
done

workspace
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home"
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home"
cp "$build/typra" "$build/tests/hostile/fake_bus" "$build/tests/hostile/fake_sway" "$work/"
chmod 755 "$work"/typra "$work"/fake*
user=("${as_user[@]}" env -i HOME="$work/home" PATH=/usr/bin:/bin)
"${user[@]}" "$work/fake_bus" "path:$work/run/bus" silent >"$work/bus.out" &
pids+=($!)
"${user[@]}" "$work/fake_sway" "$work/run/sway" silent >"$work/sway.out" &
pids+=($!)
for _ in $(seq 100); do
	grep -q ready "$work/bus.out" && grep -q ready "$work/sway.out" && break
	sleep 0.05
done

runs=10 most=0 least=999999 total=0
for _ in $(seq $runs); do
	began=$(date +%s%N)
	"${user[@]}" XDG_CURRENT_DESKTOP=GNOME \
		DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus" SWAYSOCK="$work/run/sway" \
		setsid -w "$work/typra" 5 >/dev/null 2>"$work/err" </dev/null
	ms=$((($(date +%s%N) - began) / 1000000))
	# Timed only as the run it is meant to be: both named as stalled.
	grep -q '^typra: keyboard repeat not changed: GNOME (.*sway (' "$work/err" ||
		{ echo "bench: not the stalled run: $(cat "$work/err")" >&2; exit 1; }
	total=$((total + ms))
	[ $ms -gt $most ] && most=$ms
	[ $ms -lt $least ] && least=$ms
done
echo "| every place stalls | fewest ms | mean ms | most ms | bound |"
echo "|---|---|---|---|---|"
echo "| GNOME and sway, \`typra 5\` | $least | $((total / runs)) | $most | 2500 |"
echo
echo "$runs runs; measured $(date -u +%Y-%m-%d) on $(nproc) cores."
