#!/bin/bash
# Installs the .deb into a clean minimal Debian root of this release (made
# once with debootstrap into CACHE), runs typra and man there, purges it and
# checks that nothing of it is left.
# Usage: install.sh DEB CACHE
set -uo pipefail
export LC_ALL=C
deb=$1 cache=$2

. "$(dirname "$0")/../lib.sh"
[ "$(id -u)" = 0 ] || unavailable "chroot needs root (run the tests as root)"
command -v debootstrap >/dev/null || unavailable "debootstrap is not installed"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || unavailable "no VERSION_CODENAME in /etc/os-release"

# The host's own Debian mirror, else Debian's.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 !~ /^\[/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

if [ "$(cat "$cache/done" 2>/dev/null)" != "$codename" ]; then
	echo "package: making a minimal $codename root in $cache (once)"
	rm -rf "$cache"
	mkdir -p "$cache"
	debootstrap --variant=minbase --include=man-db "$codename" "$cache/root" "$mirror" \
		>"$cache/debootstrap.log" 2>&1 || {
		tail -20 "$cache/debootstrap.log" >&2
		unavailable "debootstrap of $codename from $mirror failed"
	}
	chroot "$cache/root" apt-get clean
	echo "$codename" >"$cache/done"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
cp -a --reflink=auto "$cache/root" "$root" || { echo "FAIL: can't copy the cached root"; exit 1; }

# Every path with its type and mode, apart from what dpkg and man-db keep
# about themselves (logs, status backups, the man index).
files() {
	(cd "$root" && find . -xdev -printf '%p %y %m\n') |
		grep -Ev '^\./(var/log|var/cache/man|var/cache/debconf|var/lib/dpkg)/' | sort
}
files >"$work/before"


cp "$deb" "$root/tmp/typra.deb"
chroot "$root" dpkg -i /tmp/typra.deb >"$work/dpkg.log" 2>&1 || {
	cat "$work/dpkg.log"
	fail "dpkg -i"
}
rm -f "$root/tmp/typra.deb"

# As nobody: with no argument typra only prints, but no root on this host.
chroot --userspec=65534:65534 "$root" /usr/bin/typra >"$work/out" 2>"$work/err"
status=$?
printf '%s' "$usage" | cmp -s - "$work/out" ||
	fail "typra printed [$(cat "$work/out")]"
[ $status = 0 ] || fail "typra exited $status"
[ -s "$work/err" ] && fail "typra wrote to standard error: $(cat "$work/err")"

page=$(chroot --userspec=65534:65534 "$root" man -w typra 2>&1)
[ "$page" = /usr/share/man/man1/typra.1.gz ] || fail "man -w typra: [$page]"

if command -v getcap >/dev/null; then
	caps=$(getcap "$root/usr/bin/typra")
	[ -z "$caps" ] || fail "installing granted a capability: $caps"
fi

chroot "$root" dpkg --purge typra >>"$work/dpkg.log" 2>&1 || {
	cat "$work/dpkg.log"
	fail "dpkg --purge"
}
chroot "$root" dpkg-query -W typra >/dev/null 2>&1 && fail "dpkg still knows typra"
ls "$root"/var/lib/dpkg/info/typra.* 2>/dev/null && fail "dpkg keeps files of typra"
files >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/diff"; then
	fail "the purge left the root changed:"
	cat "$work/diff"
fi

[ $failed = 0 ] && echo "package: installed, ran typra and man, purged clean in $codename"
[ $failed = 0 ]
