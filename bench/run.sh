#!/bin/bash
# Measures the whole-process cost of typra beside /bin/true: wall time
# (hyperfine) and instructions per run (callgrind), and TYPRA.COM's size.
# Then each desktop's bench beside that desktop's own tools. Writes
# bench/latest.md and the README's figures. Runs a copy of build/typra
# as an unprivileged user, so it can't change this machine's keyboard.
# Usage: bench/run.sh [BUILD]   (needs hyperfine and valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in hyperfine valgrind setpriv; do
	command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 777 "$work"
cp "$build/typra" "$work/typra"  # a copy holds no file capability
chmod 755 "$work/typra"
if [ "$(id -u)" = 0 ]; then
	asuser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
	asuser=()
fi

names=("/bin/true" "typra 0" "typra 5")
commands=("/bin/true" "$work/typra 0" "$work/typra 5")

instructions() {  # command...
	"${asuser[@]}" env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 \
		>/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

"${asuser[@]}" env -i hyperfine -N --warmup 50 --runs 1000 --export-json "$work/times.json" \
	"${commands[@]}" >/dev/null 2>&1
mapfile -t means < <(grep -o '"mean": [0-9.e-]*' "$work/times.json" | awk '{ printf "%.0f\n", $2 * 1e6 }')

{
	echo "| command | instructions per run | mean wall time (us) |"
	echo "|---|---|---|"
	for i in "${!names[@]}"; do
		# shellcheck disable=SC2086
		echo "| \`${names[i]}\` | $(instructions ${commands[i]}) | ${means[i]} |"
	done
	echo
	echo "TYPRA.COM: $(stat -c %s "$build/dos/TYPRA.COM") bytes. Measured $(date -u +%Y-%m-%d)" \
		"on $(nproc) cores, as an unprivileged user with an empty environment."
	# Each desktop beside its own tools, where this machine has them.
	for desktop in x11:X11 desktops:"GNOME and KDE Plasma" sway:sway; do
		echo
		echo "${desktop#*:}, \`bench/${desktop%%:*}.sh\`:"
		echo
		bash "bench/${desktop%%:*}.sh" "$build" 2>/dev/null || echo "(not measured here)"
	done
} >bench/latest.md
cat bench/latest.md

# The README shows the latest figures between its bench markers.
awk -v figures=bench/latest.md '
	/<!-- bench -->/ { print; while ((getline line < figures) > 0) print line; skip = 1; next }
	/<!-- end bench -->/ { skip = 0 }
	!skip' README.md >"$work/README.md" && cp "$work/README.md" README.md
