#!/bin/bash
# Measures the whole-process cost of typra beside /bin/true: wall time
# (hyperfine) and instructions per run (callgrind), and TYPRA.COM's size.
# Then each desktop's bench beside that desktop's own tools. Writes
# bench/latest.md and the README's figures. Runs a copy of build/typra
# as an unprivileged user, so it can't change this machine's keyboard.
# Usage: bench/run.sh [BUILD]   (needs hyperfine and valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
build=${1:-build}
for tool in hyperfine valgrind setpriv; do
	command -v $tool >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 777 "$work"
cp "$build/typra" "$work/typra"  # a copy holds no file capability
chmod 755 "$work/typra"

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
} >"$work/process.md"

# Each desktop beside its own tools, where this machine has them.
for desktop in x11 desktops stores sway stalls; do
	bash "bench/$desktop.sh" "$build" >"$work/$desktop.md" 2>/dev/null ||
		echo "(not measured here)" >"$work/$desktop.md"
done

# Wall time of typra 5 and of the desktop's own tools, from each table's
# rows (typra first): "| what | instructions | wall |" and, for the
# desktops, "| desktop | what | wall | instructions |".
ratio() {  # file label [desktop]
	awk -F' *[|] *' -v label="$2" -v desktop="${3:-}" '
		desktop == "" && /^[|] `/ { n++; wall[n] = $4; ins[n] = $3; what[n] = $2 }
		desktop != "" && $2 == desktop { n++; wall[n] = $4; ins[n] = $5; what[n] = $3 }
		END {
			if (n < 2) { printf "| %s | not measured here | | |\n", label; exit }
			printf "| %s | %s, %s instructions | %s: %s, %s | %.2f |\n", label, wall[1], ins[1],
				what[2], wall[2], ins[2], wall[1] / wall[2]
		}' "$1"
}

{
	cat "$work/process.md"
	echo
	echo "The fast preset beside each desktop's own tools, on a server or compositor of the"
	echo "bench's own (wall time, us or ms as given; all of it in bench/latest.md):"
	echo
	echo "| where | \`typra 5\` | the desktop's own tools | wall time ratio |"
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
