#!/bin/bash
# Boots Debian's kernel under QEMU, several guests at once, each with its
# own keyboards, and runs the real typra there (cases.sh), reading back what
# the kernel applied. The host holds keys for the guests that ask
# ("qemu-hold MS" on their console) through QEMU's monitor.
# Usage: qemutest.sh TYPRA KBDREP CACHEDIR
set -uo pipefail
typra=$1 helper=$2 cache=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/../lib.sh"

# name|QEMU options|keyboards the guest waits for|USB drivers
guests=(
	"at||1|0"
	"atusb|-device qemu-xhci -device usb-kbd|2|1"
	"usb|-machine pc,i8042=off -device qemu-xhci -device usb-kbd|1|1"
	"none|-machine pc,i8042=off|0|0"
)
# The drivers for USB keyboards and their event devices, from the kernel's
# own package.
modules=(usb-common usbcore xhci-hcd xhci-pci hid usbhid hid-generic evdev)

command -v qemu-system-x86_64 >/dev/null || unavailable "qemu-system-x86_64 is not installed"
busybox=$(command -v busybox) || unavailable "busybox is not installed"
applets=$("$busybox" --list)
grep -qx cpio <<<"$applets" || unavailable "this busybox has no cpio"
grep -qx unxz <<<"$applets" || unavailable "this busybox has no unxz"
ldd "$busybox" >/dev/null 2>&1 && unavailable "busybox is not static (install busybox-static)"

# Debian's kernel and those modules, fetched once into the build folder.
cached() {
	[ -s "$cache/vmlinuz" ] || return 1
	for m in "${modules[@]}"; do [ -s "$cache/modules/$m.ko" ] || return 1; done
}
mkdir -p "$cache"
if ! cached; then
	package=$(apt-cache depends linux-image-amd64 2>/dev/null |
		awk '/Depends: linux-image-/ { print $2; exit }')
	[ -n "$package" ] || unavailable "no kernel package found (run apt-get update)"
	rm -rf "$cache/unpacked" "$cache/modules" "$cache"/*.deb
	(cd "$cache" && apt-get download "$package" >/dev/null 2>&1) ||
		unavailable "can't fetch $package"
	dpkg-deb -x "$cache"/"${package}"_*.deb "$cache/unpacked" &&
		cp "$cache"/unpacked/boot/vmlinuz-* "$cache/vmlinuz" ||
		unavailable "can't unpack $package"
	mkdir -p "$cache/modules"
	# Debian 12 keeps them in lib/modules as .ko, 13 (merged /usr) in
	# usr/lib/modules, compressed as .ko.xz.
	for m in "${modules[@]}"; do
		found=$(find "$cache"/unpacked/lib/modules "$cache"/unpacked/usr/lib/modules \
			\( -name "$m.ko" -o -name "$m.ko.xz" \) 2>/dev/null | head -1)
		case $found in
		*.xz) "$busybox" unxz -c "$found" >"$cache/modules/$m.ko" ;;
		?*) cp "$found" "$cache/modules/" ;;
		esac
	done
	rm -rf "$cache/unpacked" "$cache"/*.deb
	cached || unavailable "$package lacks a module of: ${modules[*]}"
fi

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"/bin "$root"/proc "$root"/sys "$root"/dev "$root"/t "$root"/lib/modules
cp "$busybox" "$root/bin/busybox"
cp "$helper" "$root/bin/kbdrep"
cp "$typra" "$root/typra"
cp "$here/init" "$root/init"
cp "$here/cases.sh" "$here/../lib.sh" "$here/../cases.txt" "$root/"
cp "$cache"/modules/*.ko "$root/lib/modules/"
chmod 755 "$root/init" "$root/typra" "$root/bin/kbdrep"
(cd "$root" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initrd.gz"

names=()
for g in "${guests[@]}"; do
	IFS='|' read -r name options keyboards usb <<<"$g"
	names+=("$name")
	mkfifo "$work/$name.mon.in" "$work/$name.mon.out"
	# shellcheck disable=SC2086 # the options are words
	timeout 240 qemu-system-x86_64 -accel tcg -m 256 -nographic -no-reboot \
		-monitor "pipe:$work/$name.mon" $options \
		-kernel "$cache/vmlinuz" -initrd "$work/initrd.gz" \
		-append "console=ttyS0 quiet panic=-1 guest=$name keyboards=$keyboards usb=$usb" \
		</dev/null >"$work/$name.log" 2>&1 &
	pids+=($!)
	echo 0 >"$work/$name.held"
done

# Hold a key for every guest that asks, until all have powered off.
while :; do
	running=0
	for i in "${!names[@]}"; do
		kill -0 "${pids[$i]}" 2>/dev/null && running=1
		name=${names[$i]}
		mapfile -t asked < <(tr -d '\r' <"$work/$name.log" | sed -n 's/^qemu-hold \([0-9]*\)$/\1/p')
		held=$(cat "$work/$name.held")
		while [ "$held" -lt "${#asked[@]}" ]; do
			# Read-write: never waits for a reader, even once QEMU is gone.
			echo "sendkey a ${asked[$held]}" 1<>"$work/$name.mon.in"
			held=$((held + 1))
		done
		echo "$held" >"$work/$name.held"
	done
	[ $running = 1 ] || break
	sleep 0.05
done

status=0
for i in "${!names[@]}"; do
	name=${names[$i]}
	wait "${pids[$i]}"
	qemu=$?
	log=$work/$name.log
	tr -d '\r' <"$log" | grep -E "^(ok |FAIL |qemu[ :])|capability for the user" |
		sed -E "s#^(ok|FAIL) #\1 $name/#"
	summary=$(tr -d '\r' <"$log" | grep -E "^qemu $name: [0-9]+ passed, [0-9]+ failed$")
	if [ -z "$summary" ]; then
		echo "FAIL: guest $name reported no result (qemu status $qemu); its console:" >&2
		tail -30 "$log" >&2
		grep -q 'typra guest up' "$log" ||
			unavailable "QEMU did not start guest $name (status $qemu)"
		status=1
	fi
	case $summary in *" 0 failed") ;; *) status=1 ;; esac
done
exit $status
