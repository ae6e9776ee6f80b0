# Sourced by the scripts that test or measure typra on a platform of their
# own. The QEMU guest's busybox sh reads it too, up to the bash-only part,
# and keeps cases.txt beside it at /.

# unavailable REASON skips the test (exit 77), but in CI fails it.
unavailable() {
	if [ "${CI:-}" = true ]; then
		echo "FAIL: $*" >&2
		exit 1
	fi
	echo "SKIP: $* (tests/run installs what this test needs)" >&2
	exit 77
}

# pass NAME [NOTE] and fail NAME[: WHY] count a case and say so; t NAME
# COMMAND... is a case that passes when COMMAND succeeds, which sets why
# when it fails and may set note when it passes. results LABEL says the
# count, and succeeds when no case failed and one ran.
passed=0 failed=0
pass() {
	passed=$((passed + 1))
	echo "ok $*"
}
fail() {
	failed=$((failed + 1))
	echo "FAIL $*"
}
t() {
	t_name=$1
	shift
	why='' note=''
	if "$@"; then
		pass "$t_name${note:+ $note}"
	else
		fail "$t_name${why:+: $why}"
	fi
}
results() {
	echo "$1: $passed passed, $failed failed"
	[ "$failed" = 0 ] && [ "$passed" -gt 0 ]
}

# The argument cases (cases.txt): cases FUNCTION runs "FUNCTION NAME PRESET
# ARGS..." for each, with cmdline the arguments as written (a command line,
# for DOS), and usage, slow and fast hold the messages.
case_file=$(dirname "${BASH_SOURCE:-/lib.sh}")/cases.txt
cases() {
	case_fn=$1
	while IFS= read -r line <&9; do
		case $line in
		'' | '#'* | *' = "'*) continue ;;
		*'|'*'|'*) ;;
		*) echo "FAIL: $case_file: [$line] is no case" >&2 && return 1 ;;
		esac
		name=${line%%|*} cmdline=${line#*|}
		preset=${cmdline##*|} cmdline=${cmdline%|*}
		# Only what every platform splits alike.
		case $cmdline in *[!-\ \"+.0-9A-Za-z]*)
			echo "FAIL: $case_file: $name's arguments [$cmdline] quote more than blanks" >&2
			return 1 ;;
		esac
		eval "set -- \"\$name\" \"\$preset\" $cmdline" || return 1
		"$case_fn" "$@"
	done 9<"$case_file"
}
usage='' slow='' fast=''
while IFS= read -r line; do
	case $line in
	usage' = "'*'"') usage=${line#*\"} ;;
	slow' = "'*'"') slow=${line#*\"} ;;
	fast' = "'*'"') fast=${line#*\"} ;;
	esac
done <"$case_file"
usage=${usage%\"} slow=${slow%\"} fast=${fast%\"}
[ -n "$usage" ] && [ -n "$slow" ] && [ -n "$fast" ] || {
	echo "FAIL: $case_file holds no messages" >&2
	exit 1
}

# The rest is bash's.
[ -n "${BASH_VERSION:-}" ] || return 0

# "${as_user[@]}" COMMAND runs it as nobody when the script runs as root
# (sway refuses root, and nothing typra tries can reach this machine's
# console then), and as the caller otherwise.
if [ "$(id -u)" = 0 ]; then
	as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
	as_user=()
fi

# workspace: $work, a folder removed at exit after the background processes
# whose pids are added to pids have been ended.
workspace() {
	work=$(mktemp -d)
	pids=()
	trap end_workspace EXIT
}
end_workspace() {
	for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}

# live_lock FILE [TAIL]: qtwriter holds FILE's lock as Qt does while typra runs;
# FILE byte-identical, stderr one line naming the holder (TAIL after "left
# alone"), within the run's bound, and no lock left after. The caller's
# fresh, qt, typra_as and leftover, $work and $lead.
live_lock() {
	fresh
	cp "$1" "$work/before"
	qt hold "$1" 4 >"$work/holding" &
	holding=$!
	for _ in $(seq 100); do
		grep -q locked "$work/holding" && break
		sleep 0.05
	done
	holder=$(sed -n 's/^locked //p' "$work/holding")
	start=$(date +%s%N)
	out=$(typra_as 5 2>"$work/err")
	ms=$((($(date +%s%N) - start) / 1000000))
	want="$lead ($1 is being written by qtwriter (pid $holder), which holds ${1##*/}.lock; left alone${2:-})"
	if [ "$out" = "flooring it" ] && [ "$(cat "$work/err")" = "$want" ] && cmp -s "$1" "$work/before" &&
		[ "$ms" -lt 2500 ]; then
		pass "live_lock: left alone, said so, in $ms ms"
	else
		fail live_lock: "stdout '$out', stderr '$(cat "$work/err")' (want '$want'), $ms ms, file $(cmp "$1" "$work/before")"
	fi
	wait "$holding"
	[ -z "$(leftover)" ] && pass live_lock_released || fail live_lock_released: "left: $(leftover)"
}
