#!/bin/bash
# Runs typra.exe under Wine for every argument case (tests/cases.txt) and
# every case of its own (cases.sh), and reads back, in a process of its own
# (reader.exe), what Windows then holds. Wine keeps the setting in its
# prefix and drives no real keyboard.
# Usage: winetest.sh DIR cases.sh (DIR holds typra.exe and reader.exe)
set -uo pipefail
export LC_ALL=C.UTF-8
exe_dir=$1 table=$2

. "$(dirname "$0")/../lib.sh"

# Wine 10's wineserver keeps its socket under /run/user/UID and aborts where
# that is missing (a root shell from su -, a container, a chroot): the test
# then runs in a mount namespace of its own with an empty one there.
uid=$(id -u)
if [ ! -d "/run/user/$uid" ] && [ -z "${TYPRA_OWNRUN:-}" ]; then
	command -v unshare >/dev/null || unavailable "no /run/user/$uid, and no unshare to make one"
	ns=(unshare --mount --propagation unchanged)
	[ "$uid" = 0 ] || ns=(unshare --user --map-root-user --mount --propagation unchanged)
	[ -d /run/user ] && over=/run/user || over=/run
	echo "wine: no /run/user/$uid: the test makes one of its own"
	# Private first, so that nothing mounted here reaches the machine's
	# mounts; in a chroot / is no mount, /run is.
	TYPRA_OWNRUN=1 "${ns[@]}" bash -c '{ mount --make-rprivate / || mount --make-rprivate /run; } 2>/dev/null &&
		mount -t tmpfs -o mode=755 run "$1" && mkdir -p -m 700 "/run/user/$(id -u)" || exit 99
		exec bash "${@:2}"' run "$over" "$0" "$@"
	status=$?
	[ $status = 99 ] && unavailable "can't make a /run/user/$uid of the test's own"
	exit $status
fi

for tool in wine wineserver wineboot; do
	command -v $tool >/dev/null || unavailable "$tool is not installed"
done
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || unavailable "wine64 is not installed"
[ -f "$exe_dir/typra.exe" ] && [ -f "$exe_dir/reader.exe" ] ||
	unavailable "typra.exe was not built (install g++-mingw-w64-x86-64 and reconfigure)"

# A prefix of our own, and no display: nothing outside it is touched. Wine 8
# keeps its server socket under $TMPDIR. Without the host's fonts (thousands,
# which every process that loads user32 scans) a run takes 0.06 s, not 0.25.
dir=$(mktemp -d)
mkdir "$dir/prefix" "$dir/tmp" "$dir/home"
echo '<fontconfig></fontconfig>' >"$dir/fonts.conf"
export WINEPREFIX=$dir/prefix TMPDIR=$dir/tmp HOME=$dir/home WINEDEBUG=-all
export FONTCONFIG_FILE=$dir/fonts.conf
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
	wineserver -k 2>/dev/null
	rm -rf "$dir"
}
trap cleanup EXIT
cp "$exe_dir/typra.exe" "$exe_dir/reader.exe" "$dir/"

# With a server up first, each run takes a few hundredths of a second.
# On a loaded machine the first boot of a prefix once failed to load
# kernel32.dll: a fresh prefix is tried once more, the failure shown.
boot() {
	wineserver -p || unavailable "wineserver does not start"
	wineboot -i >"$dir/wineboot.log" 2>&1 && return 0
	cat "$dir/wineboot.log" >&2
	return 1
}
if ! boot; then
	echo "wine: wineboot failed; once more in a fresh prefix"
	wineserver -k 2>/dev/null
	wineserver -w 2>/dev/null
	rm -rf "$WINEPREFIX" && mkdir "$WINEPREFIX"
	boot || unavailable "wineboot could not make a prefix"
fi

# The reader's C runtime ends its line in CR LF.
reader() { wine "$dir/reader.exe" "$@" | tr -d '\r'; }
# argv START PRESET ARGS...: typra.exe started by Wine with these arguments;
# cmdline START PRESET LINE: started by reader.exe with this command line.
argv() {
	launch=(wine "$dir/typra.exe")
	check "$@"
}
cmdline() {
	launch=(wine "$dir/reader.exe" launch "$3")
	check "$1" "$2"
}
check() {
	local start=$1 kind=$2
	shift 2
	local d=${start%/*} s=${start#*/} want_out want_held
	case $kind in
	usage) want_out=$usage want_held="$d $s $d $s" ;;
	slow) want_out=$slow want_held="1 0 1 0" ;;
	fast) want_out=$fast want_held="1 31 1 31" ;;
	esac
	if [ "$(reader set "$d" "$s")" != "$d $s $d $s" ]; then
		why="the reader could not set $d $s"
		return 1
	fi
	"${launch[@]}" "$@" 2>"$dir/err" | cat >"$dir/out"
	local rc=${PIPESTATUS[0]}
	local held
	held=$(reader)
	printf '%s' "$want_out" | cmp -s - "$dir/out" && [ "$rc" = 0 ] &&
		[ "$held" = "$want_held" ] && [ ! -s "$dir/err" ] && return
	why="out [$(cat -A "$dir/out")] status $rc holds [$held]"
	why+=" (wanted [$want_out] 0 [$want_held]) stderr [$(cat "$dir/err")]"
	return 1
}
# Each argument case starts from a setting of its own, never slow's or
# fast's (delay 1, speed 0 or 31), so that a usage case shows it kept it.
n=0
arg_case() {
	local name=$1 preset=$2 start=$((n % 4))/$((n * 7 % 30 + 1))
	shift 2
	n=$((n + 1))
	t "$name" argv "$start" "$preset" "$@"
}
cases arg_case || exit 1
# shellcheck source=cases.sh
. "$table"

results wine
