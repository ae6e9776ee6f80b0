#!/bin/bash
# Runs TYPRA.COM under DOSBox for every case of the table, in one DOSBox
# start: HARNESS.COM execs it with each command tail, INT 16h hooked.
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

names=() kinds=()
while IFS='|' read -r name tail kind length; do
	[[ -z $name || $name == \#* ]] && continue
	text=$(printf '%b' "$tail")
	[[ -n $length ]] || length=$(printf '%02X' "${#text}")
	printf '%s %s\r\n' "$length" "$text" >>"$dir/CASES.TXT"
	names+=("$name")
	kinds+=("$kind")
done <"$table"

# Three runs through the DOS shell itself, with its own redirection.
printf 'HARNESS.COM\r\nTYPRA.COM 5 > SHELL1.TXT\r\nTYPRA 1 > SHELL2.TXT\r\nTYPRA > SHELL3.TXT\r\nexit\r\n' >"$dir/RUN.BAT"

mkdir "$dir/home"
HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
	dosbox -noconsole -c "mount c $dir" -c "c:" -c "RUN.BAT" >"$dir/dosbox.log" 2>&1
status=$?
if [ ! -f "$dir/RESULTS.TXT" ]; then
	echo "FAIL: DOSBox ran no case (status $status)" >&2
	cat "$dir/dosbox.log" >&2
	exit 1
fi

usage="typra 1 = slow,  typra 5 = fast "
passed=0 failed=0
check() {  # name, wanted output, output file, wanted record, record
	if printf '%s' "$2" | cmp -s - "$3" && [ "$4" = "$5" ]; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL $1: output [$(cat "$3" 2>/dev/null)] record [$5]," \
			"wanted [$2] [$4]"
	fi
}
for i in "${!names[@]}"; do
	nn=$(printf '%02d' "$i")
	case ${kinds[i]} in
	usage) out=$usage calls="0000" ;;
	slow) out="turtling...." calls="0001 0305 011F" ;;
	fast) out="flooring it" calls="0001 0305 0100" ;;
	esac
	got=$(sed -n "$((i + 1))p" "$dir/RESULTS.TXT" | tr -d '\r')
	check "${names[i]}" "$out" "$dir/OUT$nn.TXT" "$nn 0000 $calls" "$got"
done
check shellfast "flooring it" "$dir/SHELL1.TXT" - -
check shellslow "turtling...." "$dir/SHELL2.TXT" - -
check shellusage "$usage" "$dir/SHELL3.TXT" - -

echo "dosbox: $passed passed, $failed failed"
[ "$failed" = 0 ]
