#!/bin/bash
# Runs TYPRA.COM under DOSBox for every argument case (tests/cases.txt) and
# every command tail of its own (cases.txt here), in one DOSBox start:
# HARNESS.COM execs it with each command tail, INT 16h hooked.
# Usage: dostest.sh TYPRA.COM HARNESS.COM cases.txt
set -uo pipefail
export LC_ALL=C
com=$1 harness=$2 table=$3

. "$(dirname "$0")/../lib.sh"
command -v dosbox >/dev/null || unavailable "dosbox is not installed"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$com" "$dir/TYPRA.COM"
cp "$harness" "$dir/HARNESS.COM"

# add_case NAME PRESET TAIL [LENGTH]: a line of CASES.TXT, the length byte
# the text's unless given.
names=() kinds=()
add_case() {
	local length=${4:-$(printf '%02X' "${#3}")}
	printf '%s %s\r\n' "$length" "$3" >>"$dir/CASES.TXT"
	names+=("$1")
	kinds+=("$2")
}
# An argument case's tail: a blank, then its command line.
arg_case() {
	add_case "$1" "$2" "${cmdline:+ $cmdline}"
}
cases arg_case || exit 1
while IFS='|' read -r name tail kind length; do
	[[ -z $name || $name == \#* ]] && continue
	add_case "$name" "$kind" "$(printf '%b' "$tail")" "$length"
done <"$table"

# Three runs through the DOS shell itself, with its own redirection.
printf 'HARNESS.COM\r\nTYPRA.COM 5 > SHELL1.TXT\r\nTYPRA 1 > SHELL2.TXT\r\nTYPRA > SHELL3.TXT\r\nexit\r\n' >"$dir/RUN.BAT"

mkdir "$dir/home"
HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
	dosbox -no_console -c "mount c $dir" -c "c:" -c "RUN.BAT" >"$dir/dosbox.log" 2>&1
status=$?
if [ ! -f "$dir/RESULTS.TXT" ]; then
	echo "FAIL: DOSBox ran no case (status $status)" >&2
	cat "$dir/dosbox.log" >&2
	exit 1
fi

# ran OUTPUT FILE WANTEDRECORD RECORD: what a run wrote, and HARNESS.COM's
# record of it.
ran() {
	printf '%s' "$1" | cmp -s - "$2" && [ "$3" = "$4" ] && return
	why="output [$(cat "$2" 2>/dev/null)] record [$4], wanted [$1] [$3]"
	return 1
}
for i in "${!names[@]}"; do
	nn=$(printf '%02d' "$i")
	case ${kinds[i]} in
	usage) out=$usage calls="0000" ;;
	slow) out=$slow calls="0001 0305 011F" ;;
	fast) out=$fast calls="0001 0305 0100" ;;
	esac
	got=$(sed -n "$((i + 1))p" "$dir/RESULTS.TXT" | tr -d '\r')
	t "${names[i]}" ran "$out" "$dir/OUT$nn.TXT" "$nn 0000 $calls" "$got"
done
t shell_fast ran "$fast" "$dir/SHELL1.TXT" - -
t shell_slow ran "$slow" "$dir/SHELL2.TXT" - -
t shell_usage ran "$usage" "$dir/SHELL3.TXT" - -

results dosbox
