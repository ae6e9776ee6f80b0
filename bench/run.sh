#!/bin/bash
# Measures the whole-process cost of `typra 0` beside the floor program
# (bench/floor.cpp): wall time in checked pairs (bench/pairs.cpp) and
# instructions per run (callgrind), and TYPRA.COM's size.
# Then each desktop's bench beside that desktop's own tools. Writes
# bench/latest.md and the README's figures. Runs a copy of build/typra
# as an unprivileged user, so it can't change this machine's keyboard.
# Usage: bench/run.sh [BUILD]   (needs valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
build=${1:-build}
for tool in valgrind setpriv; do
	command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 777 "$work"
cp "$build/typra" "$work/typra"  # a copy holds no file capability
chmod 755 "$work/typra"
. bench/session.sh
tools "$build" "$work"
usage=$("$work/typra" 0)

# name|command: each beside the floor program, in pairs; typra-glibc where
# the build made one (typra is then musl's).
rows=("the floor: a static program with no C library, writing the usage line|$work/floor"
	"\`typra 0\`|$work/typra 0")
if [ -x "$build/typra-glibc" ]; then
	cp "$build/typra-glibc" "$work/typra-glibc" && chmod 755 "$work/typra-glibc"
	rows+=("\`typra 0\`, glibc's (typra-glibc)|$work/typra-glibc 0")
fi
rows+=("\`/bin/true\` (dynamic, glibc)|/bin/true")

instructions() {  # command...
	"${as_user[@]}" env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 \
		>/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

{
	echo "| command | instructions per run | mean wall time (us) | wall time / the floor's (median of pairs) |"
	echo "|---|---|---|---|"
	for row in "${rows[@]}"; do
		name=${row%%|*} command=${row#*|}
		# The usage line, exactly, and nothing on standard error, before any timing.
		# shellcheck disable=SC2086
		if [ "$command" != /bin/true ]; then
			said=$("${as_user[@]}" env -i $command 2>"$work/err")
			[ "$said" = "$usage" ] && [ ! -s "$work/err" ] ||
				{ echo "bench: $command wrote [$said] [$(cat "$work/err")]" >&2; exit 1; }
		fi
		# shellcheck disable=SC2086
		out=$("${as_user[@]}" env -i "$work/pairs" 1000 50 : : -- $command -- "$work/floor")
		read -r a _ ratio q1 q3 <<<"$out"
		# shellcheck disable=SC2086
		n=$(instructions $command)
		echo "| $name | $n | ${a%.*} | $ratio ($q1 to $q3) |"
	done
	echo
	echo "TYPRA.COM: $(stat -c %s "$build/dos/TYPRA.COM") bytes. Measured $(date -u +%Y-%m-%d)" \
		"on $(nproc) cores, as an unprivileged user with an empty environment; \`typra 5\`" \
		"in the tables below, where it has a place to set."
} >"$work/process.md"

# Each desktop beside its own tools, where this machine has them (a bench
# without its tools exits 77); a bench whose run failed fails this one.
failed=()
for desktop in x11 desktops stores sway stalls; do
	status=0
	bash "bench/$desktop.sh" "$build" >"$work/$desktop.md" 2>"$work/$desktop.err" || status=$?
	if [ $status = 77 ]; then
		echo "(not measured here: $(tail -1 "$work/$desktop.err"))" >"$work/$desktop.md"
	elif [ $status != 0 ]; then
		grep '^bench:' "$work/$desktop.err" >&2 || tail -5 "$work/$desktop.err" >&2
		failed+=("$desktop")
	fi
done
if [ ${#failed[@]} -gt 0 ]; then
	echo "bench: failed: ${failed[*]}; bench/latest.md and README.md left as they were" >&2
	exit 1
fi

# typra 5 and the desktop's own tools, from each table's rows (typra
# first): "| what | instructions | wall |" with the median ratio in the
# note below it, and for the desktops "| desktop | what | wall |
# instructions | ratio |".
ratio() {  # file label [desktop]
	awk -F' *[|] *' -v label="$2" -v desktop="${3:-}" '
		desktop == "" && /^[|] `/ { n++; wall[n] = $4; ins[n] = $3; what[n] = $2 }
		desktop == "" && /median of/ { r = $0; sub(/.*(takes |: )/, "", r); sub(/x? .*/, "", r); sub(/x$/, "", r) }
		desktop != "" && $2 == desktop { n++; wall[n] = $4; ins[n] = $5; what[n] = $3; if (n == 1) r = $6 }
		END {
			if (n < 2) { printf "| %s | not measured here | | |\n", label; exit }
			sub(/ .*/, "", r)
			printf "| %s | %s, %s instructions | %s: %s, %s | %s |\n", label, wall[1], ins[1],
				what[2], wall[2], ins[2], r
		}' "$1"
}

{
	cat "$work/process.md"
	echo
	echo "The fast preset beside each desktop's own tools, on a server or compositor of the"
	echo "bench's own (wall time, us or ms as given; all of it in bench/latest.md):"
	echo
	echo "| where | \`typra 5\` | the desktop's own tools | wall time ratio (median of pairs) |"
	echo "|---|---|---|---|"
	ratio "$work/x11.md" "X11 (Xvfb), us"
	ratio "$work/desktops.md" "GNOME (dconf), ms" GNOME
	ratio "$work/desktops.md" "KDE Plasma, ms" KDE
	ratio "$work/stores.md" "XFCE (xfconf), ms" XFCE
	ratio "$work/stores.md" "Cinnamon (dconf), ms" Cinnamon
	ratio "$work/stores.md" "MATE (dconf), ms" MATE
	# LXQt has no command-line tool of its own to set beside typra.
	awk -F' *[|] *' '$2 == "LXQt" { printf "| LXQt (session.conf), ms | %s, %s instructions | none (graphical only) | |\n", $4, $5; found = 1 }
		END { if (!found) print "| LXQt (session.conf), ms | not measured here | | |" }' "$work/stores.md"
	ratio "$work/sway.md" "sway, us"
} >"$work/summary.md"

{
	cat "$work/summary.md"
	for desktop in x11:X11 desktops:"GNOME and KDE Plasma" stores:"XFCE, Cinnamon, MATE and LXQt" \
		sway:sway stalls:"The longest run"; do
		echo
		echo "${desktop#*:}, \`bench/${desktop%%:*}.sh\`:"
		echo
		cat "$work/${desktop%%:*}.md"
	done
} >bench/latest.md
cat bench/latest.md

# The README shows the summary between its bench markers.
awk -v figures="$work/summary.md" '
	/<!-- bench -->/ { print; while ((getline line < figures) > 0) print line; skip = 1; next }
	/<!-- end bench -->/ { skip = 0 }
	!skip' README.md >"$work/README.md" && cp "$work/README.md" README.md
