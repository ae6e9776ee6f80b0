#!/bin/bash
# Runs the whole suite (bash tests/run) as root inside a fresh minimal
# Debian root of another release, so that one run covers both releases. The
# root is made once with debootstrap from Debian's archive and kept under
# the build folder, with the packages apt fetched for it; each run starts
# from a copy of it, with a copy of this source tree in /src.
# Usage: run.sh [CODENAME] (default trixie; needs root)
set -uo pipefail
export LC_ALL=C
src=$(cd "$(dirname "$0")/../.." && pwd)
codename=${1:-trixie}
cache=$src/build/debian-$codename
root=$cache/root
mirror=http://deb.debian.org/debian

. "$src/tests/lib.sh"
[ "$(id -u)" = 0 ] || unavailable "a root of $codename needs root (chroot, mounts)"
command -v debootstrap >/dev/null || unavailable "debootstrap is not installed"
command -v unshare >/dev/null || unavailable "unshare is not installed"
[ -f "/usr/share/debootstrap/scripts/$codename" ] || unavailable "this debootstrap doesn't know $codename"

if [ "$(cat "$cache/done" 2>/dev/null)" != "$codename" ]; then
	echo "$codename: making a minimal root in $cache/base (once)"
	rm -rf "$cache/base" "$cache/done"
	mkdir -p "$cache"
	debootstrap --variant=minbase "$codename" "$cache/base" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
		tail -20 "$cache/debootstrap.log" >&2
		unavailable "debootstrap of $codename from $mirror failed"
	}
	chroot "$cache/base" apt-get clean
	printf '127.0.0.1 localhost\n::1 localhost\n' >"$cache/base/etc/hosts"
	echo "$codename" >"$cache/done"
fi

# The mounts live in a mount namespace of their own and every process of
# the run in a PID namespace of its own: when the run ends, however it ends,
# the kernel ends what is left in it and drops the mounts. The trap still
# ends the namespace by its pid and unmounts whatever is left under the root.
inner() {
	mounted=()
	unmount_all() {
		local i
		for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
			umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}"
		done
	}
	trap unmount_all EXIT
	bind_to() {  # mount options... DIR
		mount "$@" && mounted+=("${*: -1}")
	}
	bind_to --bind /dev "$root/dev" &&
		bind_to --bind /dev/pts "$root/dev/pts" &&
		bind_to -t tmpfs -o mode=1777 shm "$root/dev/shm" &&
		bind_to -t proc proc "$root/proc" &&
		bind_to --rbind /sys "$root/sys" &&
		bind_to -t tmpfs -o mode=755 run "$root/run" &&
		bind_to --bind "$cache/archives" "$root/var/cache/apt/archives" || {
		echo "FAIL: can't set up the mounts of the $codename root"
		return 1
	}
	chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
		HOME=/root LANG=C.UTF-8 CI="${CI:-}" TYPRA_FUZZ_SECONDS="${TYPRA_FUZZ_SECONDS:-}" \
		TYPRA_RELEASEROOT="$codename" /bin/bash -c 'cd /src && bash tests/run'
}
if [ "${2:-}" = inner ]; then
	inner
	exit
fi

rm -rf "$root"
# A root for one run: dpkg need not sync every file it unpacks (minutes of
# the install here).
echo force-unsafe-io >"$cache/base/etc/dpkg/dpkg.cfg.d/unsafe-io"
cp -a --reflink=auto "$cache/base" "$root" || { echo "FAIL: can't copy the $codename root"; exit 1; }
mkdir -p "$cache/archives/partial" "$root/src"
# The sources as git has them (tracked and new, not ignored), else all but
# the build folders.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
	(cd "$src" && git ls-files -z -co --exclude-standard |
		tar -cf - --null --no-recursion --ignore-failed-read -T - 2>/dev/null) | tar -xf - -C "$root/src"
else
	tar -cf - -C "$src" --exclude='./build' --exclude='./build-*' . | tar -xf - -C "$root/src"
fi || { echo "FAIL: can't copy the sources into the $codename root"; exit 1; }

unshare --mount --pid --fork --kill-child bash "$0" "$codename" inner &
pid=$!
# The root stays until the next run, to look into.
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
	grep -o " $root/[^ ]*" /proc/self/mountinfo | sort -r | xargs -r umount -l' EXIT
trap 'exit 143' TERM INT HUP
wait "$pid"
