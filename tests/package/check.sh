#!/bin/bash
# Checks the built .deb as a file: what it holds, its control fields, and
# lintian's verdict (no errors).
# Usage: check.sh DEB VERSION
set -uo pipefail
export LC_ALL=C
deb=$1 version=$2

. "$(dirname "$0")/../lib.sh"
command -v dpkg-deb >/dev/null || unavailable "dpkg-deb is not installed"
command -v lintian >/dev/null || unavailable "lintian is not installed"
command -v readelf >/dev/null || unavailable "readelf is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -R "$deb" "$work/p" || { echo "FAIL: can't unpack $deb"; exit 1; }
p=$work/p

field() { dpkg-deb -f "$deb" "$1"; }

# path mode
while read -r path mode; do
	if [ ! -f "$p/$path" ]; then
		fail "no $path"
	elif [ "$(stat -c %a "$p/$path")" != "$mode" ]; then
		fail "$path has mode $(stat -c %a "$p/$path"), wanted $mode"
	fi
done <<'EOF_FILES'
usr/bin/typra 755
usr/share/man/man1/typra.1.gz 644
usr/share/doc/typra/copyright 644
usr/share/doc/typra/changelog.gz 644
EOF_FILES
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "files not owned by root: $owners"

readelf -S "$p/usr/bin/typra" | grep -q '\.symtab' && fail "usr/bin/typra is not stripped"

# gzip -9n: no file name (flags 0), no time stamp (0), best compression (2).
for gz in usr/share/man/man1/typra.1.gz usr/share/doc/typra/changelog.gz; do
	[ -f "$p/$gz" ] || continue
	header=$(od -An -tx1 -N10 "$p/$gz" | tr -d ' \n')
	[ "$header" = 1f8b0800000000000203 ] || fail "$gz is not gzip -9n (header $header)"
done

head -1 "$p/usr/share/doc/typra/copyright" |
	grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
	fail "copyright is not in the machine-readable format"
top=$(zcat "$p/usr/share/doc/typra/changelog.gz" | head -1)
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), wanted $version"
[[ $top == "typra ($version) "* ]] || fail "the changelog starts with [$top], not version $version"

for f in Maintainer Description; do
	[ -n "$(field $f)" ] || fail "no $f field"
done
[ "$(field Section)" = utils ] || fail "Section $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority $(field Priority)"

# No maintainer script: installing grants no capability and changes nothing else.
scripts=$(ls "$p/DEBIAN" | grep -vx -e control -e md5sums)
[ -z "$scripts" ] || fail "maintainer scripts: $scripts"

# A static typra needs nothing; a dynamic one names its libraries.
depends=$(field Depends)
if readelf -d "$p/usr/bin/typra" 2>/dev/null | grep -q NEEDED; then
	[[ $depends == *libc6* ]] || fail "dynamically linked, but Depends is [$depends]"
else
	[ -z "$depends" ] || fail "statically linked, but Depends is [$depends]"
fi

lintian --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/lintian"
cat "$work/lintian"
grep -q '^E:' "$work/lintian" && fail "lintian reports errors"

[ $failed = 0 ] && echo "package: $(basename "$deb") checked"
[ $failed = 0 ]
