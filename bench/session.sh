# Sourced by the benches that run inside a session bus of their own: outside
# for insession, and inside (as $work/session.sh) for instructions and mean.
# insession SCRIPT BUILD TOOL...: outside, checks for the tools, copies typra
# (a copy holds no file capability) and SCRIPT into a temporary folder, and
# runs SCRIPT again there under dbus-run-session, as nobody when root, with an
# empty environment and HOME and XDG_RUNTIME_DIR in that folder; then exits
# with its status.
insession() {
	local script=$1 build=$2 tool
	shift 2
	for tool in hyperfine valgrind setpriv dbus-run-session "$@"; do
		command -v "$tool" >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
	done
	work=$(mktemp -d)
	trap 'rm -rf "$work"' EXIT
	mkdir -p "$work/home" "$work/run"
	cp "$build/typra" "$work/typra"
	cp "$script" "$work/bench.sh"
	cp bench/session.sh "$work/session.sh"
	chmod 700 "$work/run"
	chmod 755 "$work" "$work/typra"
	local asuser=()
	if [ "$(id -u)" = 0 ]; then
		chown -R 65534:65534 "$work"
		asuser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
	fi
	"${asuser[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
		XDG_RUNTIME_DIR="$work/run" TYPRA_BENCH_INSIDE="$work" \
		dbus-run-session -- bash "$work/bench.sh" 2>/dev/null
	exit
}

# instructions DESKTOP COMMAND: the instructions of every process it starts
# (their callgrind logs; typra's children write none of their own).
instructions() {
	rm -rf "$work/vg" && mkdir "$work/vg"
	XDG_CURRENT_DESKTOP=$1 valgrind --tool=callgrind --trace-children=yes \
		--callgrind-out-file=/dev/null --log-file="$work/vg/%p" sh -c "$2" >/dev/null 2>&1
	cat "$work"/vg/* | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk '{ n += $1 } END { print n }'
}

# mean DESKTOP COMMAND...: each one's mean wall time in ms, over paired runs.
mean() {
	XDG_CURRENT_DESKTOP=$1 hyperfine -N --warmup 5 --runs 40 --export-json "$work/t.json" \
		"${@:2}" >/dev/null 2>&1
	grep -o '"mean": [0-9.e-]*' "$work/t.json" | awk '{ printf "%.2f\n", $2 * 1000 }'
}
