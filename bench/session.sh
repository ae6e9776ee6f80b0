# Sourced by the benches: outside for in_session and tools, and inside a
# session bus of their own (as $work/session.sh) for instructions and mean.
# in_session SCRIPT BUILD TOOL...: outside, checks for the tools, copies typra
# (a copy holds no file capability) and SCRIPT into a temporary folder, and
# runs SCRIPT again there under dbus-run-session, as nobody when root, with an
# empty environment and HOME and XDG_RUNTIME_DIR in that folder; then exits
# with its status.
in_session() {
	local script=$1 build=$2 tool
	shift 2
	for tool in valgrind setpriv dbus-run-session "$@"; do
		command -v "$tool" >/dev/null || { echo "bench: needs $tool" >&2; exit 77; }
	done
	work=$(mktemp -d)
	trap 'rm -rf "$work"' EXIT
	mkdir -p "$work/home" "$work/run"
	cp "$build/typra" "$work/typra"
	tools "$build" "$work"
	cp "$script" "$work/bench.sh"
	cp bench/session.sh "$work/session.sh"
	chmod 700 "$work/run"
	chmod 755 "$work" "$work/typra"
	local as_user=()
	if [ "$(id -u)" = 0 ]; then
		chown -R 65534:65534 "$work"
		as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
	fi
	"${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
		XDG_RUNTIME_DIR="$work/run" TYPRA_BENCH_INSIDE="$work" \
		dbus-run-session -- bash "$work/bench.sh"
	exit
}

# instructions DESKTOP RESET CHECK COMMAND...: the instructions of every
# process COMMAND starts (their callgrind logs; typra's children write none
# of their own), in a run checked as pairs checks one: RESET before it,
# its standard error empty and CHECK after it. Where children under
# valgrind overrun typra's budget (kwriteconfig), typra alone is counted
# and the figure says so; a run that fails even then fails the bench.
instructions() {
	local desktop=$1 reset=$2 check=$3 trace
	shift 3
	for trace in yes no; do
		rm -rf "$work/vg" && mkdir "$work/vg"
		sh -c "$reset" || { echo "bench: the reset failed" >&2; exit 1; }
		XDG_CURRENT_DESKTOP=$desktop valgrind --tool=callgrind --trace-children=$trace \
			--callgrind-out-file=/dev/null --log-file="$work/vg/%p" "$@" >/dev/null 2>"$work/vg.err" &&
			[ ! -s "$work/vg.err" ] && sh -c "$check" && break
		[ $trace = no ] && { echo "bench: $* failed under valgrind: $(cat "$work/vg.err")" >&2; exit 1; }
	done
	cat "$work"/vg/* | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk '{ n += $1 } END { printf "%d", n }'
	[ $trace = yes ] || printf ' (%s alone: its children overran its budget under valgrind)' "${1##*/}"
	echo
}

# mean DESKTOP RESET CHECK -- A... [-- B...]: pairs' line for A beside B
# (means in us, the median ratio and its quartiles), every run checked.
mean() {
	local desktop=$1 reset=$2 check=$3
	shift 3
	XDG_CURRENT_DESKTOP=$desktop "$work/pairs" 40 5 "$reset" "$check" "$@"
}

# tools BUILD DIR: the bench's own programs into DIR: pairs (bench/pairs.cpp)
# and floor, which writes what `BUILD/typra 0` writes.
tools() {
	local cxx=${CXX:-g++} usage
	usage=$("$1/typra" 0)
	$cxx -O2 -o "$2/pairs" bench/pairs.cpp &&
		$cxx -Os -static -nostdlib -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables \
			"-DUSAGE=\"$usage\"" -o "$2/floor" bench/floor.cpp &&
		[ "$("$2/floor")" = "$usage" ] ||
		{ echo "bench: can't build the bench's programs" >&2; exit 1; }
	chmod 755 "$2/pairs" "$2/floor"
}
