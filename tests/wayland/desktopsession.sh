#!/bin/bash
# The cases, run by desktoptest.sh inside a session bus of their own: starts
# the compositor with a repeat of its own (40 a second after 300 ms), then
# runs typra and reads back what the compositor announces.
set -uo pipefail
bin=$WORK/bin
socket=typra-wayland-0
. "$(dirname "$0")/../lib.sh"

cleanup() {
	[ -n "${helper:-}" ] && kill "$helper" 2>/dev/null
	[ -n "${compositor:-}" ] && kill "$compositor" 2>/dev/null
	wait 2>/dev/null
}
trap cleanup EXIT

now() { date +%s%N; }

start=$(now)
case $DESKTOP in
gnome)
	gsettings set org.gnome.desktop.peripherals.keyboard delay 300 &&
		gsettings set org.gnome.desktop.peripherals.keyboard repeat-interval 25 ||
		unavailable "gsettings can't set the starting repeat"
	[ "$(gsettings writable org.gnome.desktop.peripherals.keyboard delay 2>&1)" = true ] &&
		[ -f "$HOME/.config/dconf/user" ] ||
		unavailable "GSettings did not reach dconf (install dconf-gsettings-backend)"
	mutter --headless --wayland --no-x11 --virtual-monitor 640x480 \
		--wayland-display "$socket" >"$WORK/compositor.log" 2>&1 &
	compositor=$!
	coproc keep { exec "$bin/remotedesktop"; }
	helper=$keep_PID
	read -r -t 10 ready <&"${keep[0]}"
	[ "${ready:-}" = ready ] || unavailable "mutter gave no RemoteDesktop keyboard"
	desktop_name=GNOME target=GNOME remedy="run typra inside the GNOME session"
	;;
kde)
	mkdir -p "$HOME/.config"
	printf '[Keyboard]\nRepeatDelay=300\nRepeatRate=40\n' >"$HOME/.config/kcminputrc"
	QT_QPA_PLATFORM=offscreen "$bin/kwin_wayland" --virtual --socket "$socket" \
		>"$WORK/compositor.log" 2>&1 &
	compositor=$!
	desktop_name=KDE target="KDE Plasma"
	remedy="run typra inside the Plasma session"
	;;
esac
for _ in $(seq 200); do
	[ -S "$XDG_RUNTIME_DIR/$socket" ] && break
	sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || {
	tail -20 "$WORK/compositor.log" >&2
	unavailable "$DESKTOP: the compositor did not start"
}
export WAYLAND_DISPLAY=$socket
initial=$("$bin/repeatinfo") || unavailable "$DESKTOP: no keyboard announced its repeat"
echo "$DESKTOP: compositor up in $((($(now) - start) / 1000000)) ms"
[ "$initial" = "40 300" ] || fail "$DESKTOP starts at 40 300, not $initial"

# announces ARGS STDOUT REPEAT: typra ARGS prints STDOUT, and the
# compositor then announces REPEAT.
announces() {
	local args=$1 stdout=$2 after=$3 out rc err got
	# shellcheck disable=SC2086
	out=$(XDG_CURRENT_DESKTOP=$desktop_name "$bin/typra" $args 2>"$WORK/stderr")
	rc=$?
	err=$(cat "$WORK/stderr")
	# The compositor applies a change when it gets to it: wait for its
	# announcement, not for a time.
	got=$("$bin/repeatinfo" "$after")
	note="-> $got"
	[ "$out" = "$stdout" ] && [ $rc -eq 0 ] && [ -z "$err" ] && [ "$got" = "$after" ] && return
	why="stdout '$out' (want '$stdout'), exit $rc, stderr '$err', repeat $got (want $after)"
	return 1
}
# typra ARGS | stdout | the repeat announced after it. The usage paths
# come first, while the starting repeat is still there to keep.
cases=(
	"|$usage|40 300"
	"0|$usage|40 300"
	"x5|$usage|40 300"
	"5|$fast|30 500"
	"1|$slow|2 500"
	"9|$fast|30 500"
	"3|$slow|2 500"
	"|$usage|2 500"
)
for c in "${cases[@]}"; do
	IFS='|' read -r args stdout after <<<"$c"
	t "$DESKTOP typra $args" announces "$args" "$stdout" "$after"
done

# No session bus: unchanged, the cause named, stdout and exit status as ever.
out=$(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$WORK/nobus" \
	XDG_CURRENT_DESKTOP=$desktop_name "$bin/typra" 5 2>"$WORK/stderr")
rc=$?
err=$(cat "$WORK/stderr")
got=$("$bin/repeatinfo")
cause="no session bus at $WORK/nobus/bus: No such file or directory; $remedy"
[ "$DESKTOP" = kde ] && cause="kcminputrc holds it but KWin was not told: $cause"
want="typra: keyboard repeat not changed: $target ($cause)"
if [ "$out" != "$fast" ] || [ $rc -ne 0 ] || [ "$err" != "$want" ] || [ "$got" != "2 500" ]; then
	fail "$DESKTOP without a session bus: stdout '$out', exit $rc, stderr '$err' (want '$want'), repeat $got"
else
	pass "$DESKTOP without a session bus -> $got, and says why"
fi

# GNOME on a bus that has no dconf to start.
if [ "$DESKTOP" = gnome ]; then
	cat >"$WORK/bare.conf" <<EOF
<busconfig><type>session</type><listen>unix:tmpdir=$WORK</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>
</policy></busconfig>
EOF
	out=$(XDG_CURRENT_DESKTOP=GNOME dbus-run-session --config-file="$WORK/bare.conf" -- \
		"$bin/typra" 5 2>"$WORK/stderr")
	rc=$?
	err=$(grep -v '^dbus-daemon' "$WORK/stderr")
	got=$("$bin/repeatinfo")
	want="typra: keyboard repeat not changed: GNOME (org.freedesktop.DBus.Error.ServiceUnknown:"
	want+=" The name ca.desrt.dconf was not provided by any .service files;"
	want+=" install dconf (Debian: dconf-service))"
	if [ "$out" != "$fast" ] || [ $rc -ne 0 ] || [ "$err" != "$want" ] || [ "$got" != "2 500" ]; then
		fail "gnome without dconf: stdout '$out', exit $rc, stderr '$err' (want '$want'), repeat $got"
	else
		pass "gnome without dconf -> $got, and says why"
	fi
fi

results "$DESKTOP"
