#!/bin/bash
# Boots Debian's kernel under QEMU with an emulated AT keyboard and runs
# the real typra there (cases.sh), reading back what the kernel applied.
# Usage: qemutest.sh TYPRA KBDREP CACHEDIR
set -uo pipefail
typra=$1 helper=$2 cache=$3
here=$(cd "$(dirname "$0")" && pwd)

unavailable() {
	if [ "${CI:-}" = true ]; then
		echo "FAIL: $*" >&2
		exit 1
	fi
	echo "SKIP: $* (tests/run installs what this test needs)" >&2
	exit 77
}

command -v qemu-system-x86_64 >/dev/null || unavailable "qemu-system-x86_64 is not installed"
busybox=$(command -v busybox) || unavailable "busybox is not installed"
applets=$("$busybox" --list)
grep -qx cpio <<<"$applets" || unavailable "this busybox has no cpio"
ldd "$busybox" >/dev/null 2>&1 && unavailable "busybox is not static (install busybox-static)"

# Debian's kernel, fetched once into the build folder.
mkdir -p "$cache"
if [ ! -s "$cache/vmlinuz" ]; then
	package=$(apt-cache depends linux-image-amd64 2>/dev/null |
		awk '/Depends: linux-image-/ { print $2; exit }')
	[ -n "$package" ] || unavailable "no kernel package found (run apt-get update)"
	rm -rf "$cache/unpacked" "$cache"/*.deb
	(cd "$cache" && apt-get download "$package" >/dev/null 2>&1) ||
		unavailable "can't fetch $package"
	dpkg-deb -x "$cache"/"${package}"_*.deb "$cache/unpacked" &&
		cp "$cache"/unpacked/boot/vmlinuz-* "$cache/vmlinuz" ||
		unavailable "can't unpack $package"
	rm -rf "$cache/unpacked" "$cache"/*.deb
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"/bin "$root"/proc "$root"/sys "$root"/dev "$root"/t
cp "$busybox" "$root/bin/busybox"
cp "$helper" "$root/bin/kbdrep"
cp "$typra" "$root/typra"
cp "$here/init" "$root/init"
cp "$here/cases.sh" "$root/cases.sh"
chmod 755 "$root/init" "$root/typra" "$root/bin/kbdrep"
(cd "$root" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initrd.gz"

timeout 240 qemu-system-x86_64 -accel tcg -m 256 -nographic -no-reboot \
	-kernel "$cache/vmlinuz" -initrd "$work/initrd.gz" \
	-append "console=ttyS0 quiet panic=-1" </dev/null >"$work/console.log" 2>&1
status=$?
tr -d '\r' <"$work/console.log" | grep -E '^(ok |FAIL |qemu: )|capability for the user' 
summary=$(tr -d '\r' <"$work/console.log" | grep -E '^qemu: [0-9]+ passed, [0-9]+ failed$')
if [ -z "$summary" ]; then
	echo "FAIL: the guest reported no result (qemu status $status); its console:" >&2
	tail -30 "$work/console.log" >&2
	grep -q 'typra guest up' "$work/console.log" ||
		unavailable "QEMU did not start the guest (status $status)"
	exit 1
fi
case $summary in *" 0 failed") exit 0 ;; esac
exit 1
