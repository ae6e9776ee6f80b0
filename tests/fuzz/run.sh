#!/bin/bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 20) from the seed corpus; first replays every kept regression input. A
# crash input is copied into regressions/ to be kept.
# Usage: tests/fuzz/run.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
seconds=${1:-20}
build=$root/build-fuzz

CXX=clang++ cmake -S "$root" -B "$build" -DTYPRA_FUZZ=ON -DTYPRA_TESTS=OFF -DTYPRA_DOS=OFF \
	-DTYPRA_STATIC=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target atoi_fuzz tail_fuzz

failed=0
for target in atoi tail; do
	fuzzer=$build/tests/fuzz/${target}_fuzz
	kept=$here/regressions/$target
	mapfile -t cases < <(find "$kept" -type f ! -name .keep)
	if [ ${#cases[@]} -gt 0 ]; then
		"$fuzzer" "${cases[@]}" || failed=1
	fi
	work=$build/corpus/$target crashes=$build/crashes/$target/
	mkdir -p "$work" "$crashes"
	if ! "$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
		-artifact_prefix="$crashes" -print_final_stats=1 "$work" "$here/corpus/$target" \
		2>"$build/$target.log"; then
		failed=1
		tail -40 "$build/$target.log" >&2
		cp "$crashes"* "$kept/" 2>/dev/null || true
		echo "$target: crash input kept in tests/fuzz/regressions/$target" >&2
	fi
	grep -E 'stat::number_of_executed_units|Done' "$build/$target.log" | sed "s/^/$target: /"
done
exit $failed
