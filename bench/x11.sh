#!/bin/bash
# typra 5 beside `xset r rate 500 30` on the same X server (an Xvfb of the
# bench's own): wall time (bench/pairs.cpp, every run checked: XKB set to
# other values before it and holding the preset after it) and instructions
# per run (callgrind). Prints a markdown table.
# Usage: bench/x11.sh [BUILD] [RUNS]  (needs Xvfb, xauth, xset, valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
. bench/session.sh
build=${1:-build}
runs=${2:-1000}
for tool in Xvfb xauth xset valgrind setpriv; do
	command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 77; }
done

work=$(mktemp -d)
xvfb=
cleanup() {
	[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
chmod 777 "$work"  # valgrind writes its log here as the user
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

xset=$(command -v xset)
tools "$build" "$work"
# Every run checked: other values before it, XKB holding the preset after.
reset="$xset r rate 250 20"
check="$xset q | grep -q 'auto repeat delay:  500    repeat rate:  30'"

instructions() {  # command...
	"${as_user[@]}" "${session[@]}" sh -c "$reset"
	"${as_user[@]}" "${session[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
		--log-file="$work/vg.log" "$@" >/dev/null 2>"$work/vg.err"
	[ ! -s "$work/vg.err" ] && "${as_user[@]}" "${session[@]}" sh -c "$check" ||
		{ echo "bench: $* failed under valgrind: $(cat "$work/vg.err")" >&2; exit 1; }
	sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.log"
}

out=$("${as_user[@]}" "${session[@]}" "$work/pairs" "$runs" 20 \
	"$reset" "$check" -- "$work/typra" 5 -- "$xset" r rate 500 30)
read -r a b ratio q1 q3 <<<"$out"

# Assigned first: a failed count ends the bench.
na=$(instructions "$work/typra" 5)
nb=$(instructions "$xset" r rate 500 30)
echo "| command | instructions per run | mean wall time (us) |"
echo "|---|---|---|"
echo "| \`typra 5\` | $na | ${a%.*} |"
echo "| \`xset r rate 500 30\` | $nb | ${b%.*} |"
echo
echo "typra 5 takes ${ratio}x xset's wall time (median of $runs pairs, quartiles $q1 to $q3)," \
	"on the same Xvfb, every run checked (XKB read back); measured $(date -u +%Y-%m-%d) on $(nproc) cores."
