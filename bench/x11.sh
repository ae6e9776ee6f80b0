#!/bin/bash
# typra 5 beside `xset r rate 500 30` on the same X server (an Xvfb of the
# bench's own): wall time (hyperfine, the two commands paired in rounds) and
# instructions per run (callgrind). Prints a markdown table.
# Usage: bench/x11.sh [BUILD] [ROUNDS]  (needs Xvfb, xauth, xset, hyperfine, valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
build=${1:-build}
rounds=${2:-5}
for tool in Xvfb xauth xset hyperfine valgrind setpriv; do
	command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=
cleanup() {
	[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
chmod 777 "$work"  # hyperfine writes its results here as the user
cp "$build/typra" "$work/typra"  # a copy holds no file capability
chmod 755 "$work/typra"

touch "$work/server.auth" "$work/client.auth"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$work/server.auth" add :0 . "$cookie"
Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$work/server.auth" 3>"$work/displayfd" \
	>/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
	grep -q '^[0-9]' "$work/displayfd" 2>/dev/null && break
	sleep 0.1
done
display=:$(head -1 "$work/displayfd")
xauth -q -f "$work/client.auth" add "$display" . "$cookie"
chmod 644 "$work/client.auth"
session=(env -i "DISPLAY=$display" "XAUTHORITY=$work/client.auth")

names=("typra 5" "xset r rate 500 30")
commands=("$work/typra 5" "$(command -v xset) r rate 500 30")
# Both must work before they are timed.
for c in "${commands[@]}"; do
	# shellcheck disable=SC2086
	err=$("${asuser[@]}" "${session[@]}" $c 2>&1 >/dev/null)
	[ -z "$err" ] || { echo "bench: $c: $err" >&2; exit 1; }
done

instructions() {  # command...
	"${asuser[@]}" "${session[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
		"$@" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }

# Rounds of both commands, back to back: drift on the machine hits both alike.
sums=(0 0) ratios=()
for round in $(seq "$rounds"); do
	"${asuser[@]}" "${session[@]}" hyperfine -N --warmup 20 --runs 200 \
		--export-json "$work/round$round.json" "${commands[@]}" >/dev/null 2>&1
	mapfile -t means < <(grep -o '"mean": [0-9.e-]*' "$work/round$round.json" |
		awk '{ printf "%.1f\n", $2 * 1e6 }')
	sums=("$(calc "${sums[0]} + ${means[0]}")" "$(calc "${sums[1]} + ${means[1]}")")
	ratios+=("$(calc "${means[0]} / ${means[1]}")")
done
range=$(printf '%s\n' "${ratios[@]}" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 }
	END { printf "%.2f to %.2f", lo, hi }')

echo "| command | instructions per run | mean wall time (us) |"
echo "|---|---|---|"
for i in "${!names[@]}"; do
	# shellcheck disable=SC2086
	echo "| \`${names[i]}\` | $(instructions ${commands[i]}) |" \
		"$(calc "${sums[i]} / $rounds" | awk '{ printf "%.0f", $1 }') |"
done
echo
echo "typra 5 takes $(calc "${sums[0]} / ${sums[1]}" | awk '{ printf "%.2f", $1 }')x" \
	"xset's wall time ($range over $rounds rounds of 200 runs each), on the same Xvfb;" \
	"measured $(date -u +%Y-%m-%d) on $(nproc) cores."
