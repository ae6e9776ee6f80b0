#!/bin/bash
# Builds the libFuzzer targets with clang and runs them all at once, each for
# SECONDS (default 20) from its seed corpus, after replaying every kept
# regression input. A crash input is copied into regressions/ to be kept.
# Usage: tests/fuzz/run.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
seconds=${1:-20}
build=$root/build-fuzz
targets=(atoi tail clean dconf kconfig qsettings keyfile wayfireini sway display dbus xfconf x11 xauthority
	lockfile rcxml)

CXX=clang++ cmake -S "$root" -B "$build" -DTYPRA_FUZZ=ON -DTYPRA_TESTS=OFF -DTYPRA_DOS=OFF \
	-DTYPRA_STATIC=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

# One target: its regressions, then SECONDS of fuzzing; its output in its log.
fuzz() {
	local target=$1
	local fuzzer=$build/tests/fuzz/${target}_fuzz kept=$here/regressions/$target
	local work=$build/corpus/$target crashes=$build/crashes/$target/ log=$build/$target.log
	local cases
	mapfile -t cases < <(find "$kept" -type f ! -name .keep)
	if [ ${#cases[@]} -gt 0 ] && ! "$fuzzer" "${cases[@]}" >"$log" 2>&1; then
		tail -40 "$log" >&2
		echo "$target: a kept regression input fails again" >&2
		return 1
	fi
	mkdir -p "$work" "$crashes"
	if ! "$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
		-artifact_prefix="$crashes" -print_final_stats=1 "$work" "$here/corpus/$target" \
		>"$log" 2>&1; then
		tail -40 "$log" >&2
		cp "$crashes"* "$kept/" 2>/dev/null || true
		echo "$target: crash input kept in tests/fuzz/regressions/$target" >&2
		return 1
	fi
	grep -E 'stat::number_of_executed_units|Done' "$log" | sed "s/^/$target: /"
}

# Each report whole, in the targets' order, once all have ended.
pids=()
for target in "${targets[@]}"; do
	fuzz "$target" >"$build/$target.report" 2>&1 &
	pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
	wait "${pids[$i]}" || failed=1
	cat "$build/${targets[$i]}.report"
done
exit $failed
