#!/bin/bash
# The real typra in an X11 session of a desktop that keeps its own copy of
# the repeat (XFCE, Cinnamon, MATE, LXQt): an Xvfb, a session bus, HOME and
# the XDG folders of the test's own, the desktop's own daemon on them, as
# nobody when root. Reads back what X clients get (xkbrep) and what the
# desktop's store holds, then restarts the desktop as the next login would
# and reads both again.
# A desktop of its own folder gives its part as a file (linux/targets/NAME/
# NAMEtest.sh) that both scripts source: needs, and what storesession.sh's
# case gives for the others, and optionally kept and extra, its own cases.
# Usage: storetest.sh xfce|cinnamon|mate|lxqt|FILE TYPRA XKBREP
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
desktop=$1 typra=$2 xkbrep=${3:-}
desktop_file=
if [ -f "$desktop" ]; then
	desktop_file=$(cd "$(dirname "$desktop")" && pwd)/$(basename "$desktop")
	desktop=$(basename "$desktop" test.sh)
fi

. "$here/../lib.sh"

need() {  # COMMAND PACKAGE
	command -v "$1" >/dev/null || unavailable "$1 is not installed ($2)"
}
need Xvfb xvfb
need xauth xauth
need dbus-daemon dbus-daemon
need gdbus libglib2.0-bin
[ -n "$xkbrep" ] && [ -x "$xkbrep" ] || unavailable "xkbrep was not built (libxcb-xinput-dev)"
case $desktop in
xfce)
	need xfsettingsd xfce4-settings
	need xfconf-query xfconf
	;;
cinnamon)
	need muffin muffin
	need gsettings libglib2.0-bin
	# muffin 6 reads cinnamon-settings-daemon's schemas as well.
	[ -f /usr/share/glib-2.0/schemas/org.cinnamon.settings-daemon.peripherals.gschema.xml ] ||
		unavailable "cinnamon-settings-daemon's schemas are not installed (cinnamon-settings-daemon)"
	;;
mate)
	# On PATH in Debian 12, in /usr/libexec in 13.
	[ -x /usr/libexec/mate-settings-daemon ] || need mate-settings-daemon mate-settings-daemon
	need gsettings libglib2.0-bin
	;;
lxqt) need lxqt-session lxqt-session ;;
*)
	if [ -z "$desktop_file" ]; then
		echo "storetest.sh: xfce, cinnamon, mate, lxqt or a desktop's file" >&2
		exit 2
	fi
	# shellcheck source=/dev/null
	. "$desktop_file"
	needs
	;;
esac
if [ "$desktop" = cinnamon ] || [ "$desktop" = mate ] || [ "${dconf:-}" = yes ]; then
	[ -e /usr/libexec/dconf-service ] || unavailable "dconf-service is not installed"
fi

workspace
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home" "$work/config" "$work/xdg"
mkdir -m 755 "$work/bin"
cp "$typra" "$xkbrep" "$work/bin/"  # copies hold no file capability
chmod 755 "$work"/bin/*
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home" "$work/config" "$work/xdg"

# Everything from here runs in a session of its own, with nothing of this
# machine's environment (XDG_CONFIG_DIRS names an empty folder: no system
# autostart), ended as a whole afterwards.
setsid -w "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
	XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/xdg" XDG_RUNTIME_DIR="$work/run" \
	DESKTOP="$desktop" DESKTOPFILE="$desktop_file" WORK="$work" CI="${CI:-}" \
	timeout 150 bash "$here/storesession.sh" 2>"$work/session.log" &
session=$!
wait $session
status=$?
kill -- -$session 2>/dev/null
if [ $status -ne 0 ]; then
	echo "--- the session's log:" >&2
	tail -40 "$work/session.log" >&2
	echo "--- the desktop's log:" >&2
	tail -20 "$work/run/daemon.log" >&2
fi
exit $status
