#!/bin/bash
# Runs the real typra against a headless GNOME (mutter) or KDE Plasma (KWin)
# compositor under a session bus of its own, in a temporary HOME and
# XDG_RUNTIME_DIR, as an unprivileged user, and reads back the repeat the
# compositor announces to its clients.
# Usage: desktoptest.sh gnome|kde TYPRA REPEATINFO [REMOTEDESKTOP]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
desktop=$1 typra=$2 repeatinfo=${3:-} remotedesktop=${4:-}

. "$(dirname "$0")/../lib.sh"

[ -n "$repeatinfo" ] || unavailable "repeatinfo was not built (needs libwayland-dev)"
command -v dbus-run-session >/dev/null || unavailable "dbus-run-session is not installed"
case $desktop in
gnome)
	command -v mutter >/dev/null || unavailable "mutter is not installed"
	command -v gsettings >/dev/null || unavailable "gsettings is not installed"
	[ -n "$remotedesktop" ] || unavailable "remotedesktop was not built (needs libglib2.0-dev)"
	;;
kde)
	command -v kwin_wayland >/dev/null || unavailable "kwin_wayland is not installed"
	;;
*)
	echo "desktoptest.sh: gnome or kde" >&2
	exit 2
	;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run" "$work/nobus" "$work/bin"
chmod 700 "$work/run"
# Copies hold no file capability: typra's own, and kwin_wayland's, which a
# sandbox may refuse to execute.
cp "$typra" "$work/bin/typra"
cp "$repeatinfo" "$work/bin/repeatinfo"
[ -n "$remotedesktop" ] && cp "$remotedesktop" "$work/bin/remotedesktop"
[ "$desktop" = kde ] && cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"
chmod -R a+rX "$work"
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$work"

# Everything from here runs inside the session bus, with nothing of this
# machine's environment.
"${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
	DESKTOP="$desktop" WORK="$work" CI="${CI:-}" \
	timeout 90 setsid -w dbus-run-session -- bash "$here/desktopsession.sh" \
	2>"$work/session.log"
status=$?
if [ $status -ne 0 ]; then
	echo "--- the session's log:" >&2
	tail -40 "$work/session.log" >&2
fi
exit $status
