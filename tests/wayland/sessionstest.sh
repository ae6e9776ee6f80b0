#!/bin/bash
# typra in real sessions that it must tell apart by what serves them, not by
# a variable's spelling: mutter with XDG_CURRENT_DESKTOP unset and in lower
# case, a shell with only XDG_RUNTIME_DIR (as ssh leaves), another user's
# GNOME (its Wayland socket as su leaves it, and mutter's own Xwayland with a
# copy of its cookie as sudo leaves it) and KDE Plasma, phoc (Phosh) on
# wlroots' X11 backend inside a private Xvfb typra is not told about, weston
# and cage. Where typra sets GNOME's keys, the compositor is restarted (the
# next login) and read again.
# Each session runs as nobody under a bus and XDG_RUNTIME_DIR of its own; the
# second user is daemon (uid 1, present on every Debian; nothing created).
# Usage: sessionstest.sh TYPRA REPEATINFO REMOTEDESKTOP
set -uo pipefail
typra=$1 repeatinfo=${2:-} remotedesktop=${3:-}
. "$(dirname "$0")/../lib.sh"

[ -n "$repeatinfo" ] || unavailable "repeatinfo was not built (needs libwayland-dev)"
[ -n "$remotedesktop" ] || unavailable "remotedesktop was not built (needs libglib2.0-dev)"
for tool in dbus-daemon gsettings gdbus mutter Xwayland kwin_wayland phoc Xvfb xset weston cage; do
	command -v "$tool" >/dev/null || unavailable "$tool is not installed"
done
if [ "$(id -u)" != 0 ]; then
	sudo -n true 2>/dev/null && exec sudo -n env CI="${CI:-}" bash "$0" "$@"
	unavailable "running typra as a second user needs root (or sudo without a password)"
fi
owner=65534 other=1
[ "$(id -un "$other" 2>/dev/null)" = daemon ] || unavailable "no user daemon (uid 1)"

# mutter's Xwayland, and phoc's Xvfb, listen there; systemd-tmpfiles makes it
# on a booted system, a fresh root has none.
[ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
workspace
chmod 755 "$work"
bin=$work/bin
mkdir -p "$bin" "$work/other"
# Copies hold no file capability: typra's own, and kwin_wayland's, which a
# sandbox may refuse to execute.
cp "$typra" "$bin/typra"
cp "$repeatinfo" "$bin/repeatinfo"
cp "$remotedesktop" "$bin/remotedesktop"
cp "$(command -v kwin_wayland)" "$bin/kwin_wayland"
chmod -R a+rX "$bin"
chown "$other:$other" "$work/other"

# as UID VAR=VALUE... COMMAND...: as that user, with nothing of this
# machine's environment; started UID ...: the same in the background, its
# pid (the command's own) added to pids and left in started.
as() {
	local uid=$1
	shift
	setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i PATH=/usr/local/bin:/usr/bin:/bin "$@"
}
started() {
	local uid=$1
	shift
	(exec setpriv --reuid="$uid" --regid="$uid" --clear-groups \
		env -i PATH=/usr/local/bin:/usr/bin:/bin "$@") &
	started=$!
	pids+=("$started")
}

# new_session NAME: a HOME, an XDG_RUNTIME_DIR and a session bus at
# $run/bus, all nobody's; owner_env is what nobody's own shell there carries.
new_session() {
	home=$work/$1/home run=$work/$1/run
	mkdir -p "$home" "$run"
	chown -R "$owner:$owner" "$work/$1"
	chmod 700 "$run"
	owner_env=(HOME="$home" XDG_RUNTIME_DIR="$run" DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")
	started "$owner" "${owner_env[@]}" dbus-daemon --session --nofork \
		--address="unix:path=$run/bus" >/dev/null 2>&1
	wait_for "$run/bus" || unavailable "$1: the session bus did not start"
}

wait_for() {
	for _ in $(seq 200); do
		[ -S "$1" ] && return 0
		sleep 0.05
	done
	return 1
}

# The repeat the compositor at $socket announces to its clients.
read_repeat() {
	as "$owner" "${owner_env[@]}" WAYLAND_DISPLAY="$socket" timeout 5 "$bin/repeatinfo"
}

# t NAME expect STDOUT STDERR REPEAT UID VAR=VALUE... -- ARGS: runs typra
# as UID with only those variables, then compares what it printed and the
# repeat clients get ("-": not read, the compositor has no keyboard). Other
# cases are a condition on the last: t NAME CONDITION...
expect() {
	local stdout=$1 stderr=$2 repeat=$3 uid=$4 vars=()
	shift 4
	while [ "$1" != -- ]; do
		vars+=("$1")
		shift
	done
	shift
	local out rc err got=-
	out=$(as "$uid" "${vars[@]}" "$bin/typra" "$@" 2>"$work/stderr")
	rc=$?
	err=$(cat "$work/stderr")
	[ "$repeat" = - ] || got=$(read_repeat)
	note="-> $got"
	[ "$out" = "$stdout" ] && [ $rc -eq 0 ] && [ "$err" = "$stderr" ] && [ "$got" = "$repeat" ] && return
	why="stdout '$out' (want '$stdout'), exit $rc, stderr '$err' (want '$stderr'), repeat $got (want $repeat)"
	return 1
}

# A session's starting repeat, as its own tool sets it: 40 a second after 300 ms.
gnome_start() {
	as "$owner" "${owner_env[@]}" gsettings set org.gnome.desktop.peripherals.keyboard delay 300 &&
		as "$owner" "${owner_env[@]}" gsettings set org.gnome.desktop.peripherals.keyboard repeat-interval 25 &&
		[ -f "$home/.config/dconf/user" ] ||
		unavailable "GSettings did not reach dconf (install dconf-gsettings-backend)"
}

# mutter, with its own Xwayland; mutter_pid and keep_pid (the RemoteDesktop
# keyboard) to end it.
start_mutter() {
	started "$owner" "${owner_env[@]}" mutter --headless --wayland --virtual-monitor 640x480 \
		--wayland-display "$socket" >>"$work/mutter.log" 2>&1
	mutter_pid=$started
	coproc keep { exec setpriv --reuid="$owner" --regid="$owner" --clear-groups \
		env -i "${owner_env[@]}" "$bin/remotedesktop"; }
	keep_pid=$keep_PID
	pids+=("$keep_pid")
	local ready=
	read -r -t 10 ready <&"${keep[0]}"
	[ "$ready" = ready ] || {
		tail -20 "$work/mutter.log" >&2
		unavailable "mutter gave no RemoteDesktop keyboard"
	}
}
stop() {
	for pid; do kill "$pid" 2>/dev/null; done
	for pid; do wait "$pid" 2>/dev/null; done
}

not_yours="the session belongs to nobody; run typra as nobody, without sudo"

# --- GNOME: mutter decides, whatever XDG_CURRENT_DESKTOP says.
new_session gnome
socket=wayland-0
gnome_start
start_mutter
wait_for "$run/$socket" || unavailable "mutter did not start"
[ "$(read_repeat)" = "40 300" ] || unavailable "mutter announced no starting repeat"
mine=("${owner_env[@]}" WAYLAND_DISPLAY=$socket)
t "mutter, XDG_CURRENT_DESKTOP unset" expect "$fast" "" "30 500" $owner "${mine[@]}" -- 5
t "mutter, XDG_CURRENT_DESKTOP=gnome" expect "$slow" "" "2 500" $owner "${mine[@]}" \
	XDG_CURRENT_DESKTOP=gnome -- 1
t "mutter, usage leaves it" expect "$usage" "" "2 500" $owner "${mine[@]}" -- 0
# ssh: only XDG_RUNTIME_DIR; the live socket there is the user's own mutter.
t "mutter from a shell with only XDG_RUNTIME_DIR" expect "$fast" "" "30 500" $owner \
	HOME="$home" XDG_RUNTIME_DIR="$run" -- 5

# Another user with nobody's variables, as su leaves them. Root reaches any
# socket; daemon is let in by the session's owner.
chmod 711 "$run"
chmod o+w "$run/$socket"
sum=$(md5sum <"$home/.config/dconf/user")
t "another user's GNOME, its Wayland socket" expect "$slow" \
	"typra: keyboard repeat not changed: GNOME ($not_yours)" "30 500" $other \
	HOME="$work/other" WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR="$run" \
	DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" XDG_CURRENT_DESKTOP=GNOME -- 1
# As sudo leaves them: DISPLAY (mutter's Xwayland), its cookie,
# XDG_CURRENT_DESKTOP; no WAYLAND_DISPLAY, no bus.
# mutter's Xwayland: the one whose cookie is in this session's runtime dir.
xwayland=
for cmdline in /proc/[0-9]*/cmdline; do
	tr '\0' '\n' 2>/dev/null <"$cmdline" >"$work/cmdline" || continue
	[ "$(head -1 "$work/cmdline")" = /usr/bin/Xwayland ] &&
		grep -q "^$run/.mutter-Xwaylandauth" "$work/cmdline" && xwayland=$work/cmdline && break
done
[ -n "$xwayland" ] || unavailable "mutter started no Xwayland"
x_display=$(grep -m1 '^:[0-9]' "$xwayland")
install -o "$other" -m 600 "$(grep -A1 -x -- -auth "$xwayland" | tail -1)" "$work/other/cookie"
out=$(as $other HOME="$work/other" DISPLAY="$x_display" XAUTHORITY="$work/other/cookie" \
	XDG_CURRENT_DESKTOP=GNOME "$bin/typra" 1 2>"$work/stderr")
err=$(cat "$work/stderr")
gnome_refused() {
	[ "$out" = "$slow" ] && [[ $err == "typra: keyboard repeat not changed: "* ]] &&
		[[ $err == *"GNOME ($not_yours)"* ]] && [[ $err != *"; changed: "* ]]
}
t "another user's GNOME, its Xwayland: nothing changed, GNOME says why ($err)" gnome_refused
t "another user's GNOME, its Xwayland: Wayland clients keep 30 500" [ "$(read_repeat)" = "30 500" ]
t "another user's GNOME: its settings as they were" \
	[ "$(md5sum <"$home/.config/dconf/user")" = "$sum" ]
t "another user's GNOME: nothing written for the user typra ran as" \
	[ ! -e "$work/other/.config" ]
# The next login: mutter restarted reads the keys typra wrote.
stop "$keep_pid" "$mutter_pid"
start_mutter
wait_for "$run/$socket"
t "mutter restarted keeps typra's 30 500" [ "$(read_repeat)" = "30 500" ]
stop "$keep_pid" "$mutter_pid"

# --- GNOME on X11 with no XDG_CURRENT_DESKTOP, and from ssh: mutter's own
# service on the session bus says it is GNOME.
new_session gnomex11
gnome_start
started "$owner" "${owner_env[@]}" Xvfb -displayfd 3 -nolisten tcp -noreset \
	3>"$work/gnomex11/xdisplay" >"$work/xvfb.log" 2>&1
for _ in $(seq 100); do
	[ -s "$work/gnomex11/xdisplay" ] && break
	sleep 0.05
done
x11_display=:$(cat "$work/gnomex11/xdisplay")
started "$owner" "${owner_env[@]}" DISPLAY="$x11_display" mutter --x11 --replace \
	>"$work/mutterx11.log" 2>&1
for _ in $(seq 100); do
	[ "$(as "$owner" "${owner_env[@]}" gdbus call --session --dest org.freedesktop.DBus \
		--object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner \
		org.gnome.Mutter.DisplayConfig 2>/dev/null)" = "(true,)" ] && break
	sleep 0.1
done
# What GNOME's keys and the X server hold: interval ms, delay ms, XKB delay/rate.
gnome_x11_held() {
	local key
	for key in repeat-interval delay; do
		as "$owner" "${owner_env[@]}" gsettings get org.gnome.desktop.peripherals.keyboard $key |
			sed 's/^uint32 //'
	done
	as "$owner" "${owner_env[@]}" DISPLAY="$x11_display" xset q |
		sed -n 's/.*auto repeat delay: *\([0-9]*\) *repeat rate: *\([0-9]*\).*/\1\/\2/p'
}
# typra's output, then what is held.
out=$(as $owner "${owner_env[@]}" DISPLAY="$x11_display" "$bin/typra" 5 2>&1)
got=$(echo "$out" $(gnome_x11_held))
t "GNOME on X11, XDG_CURRENT_DESKTOP unset: its keys and XKB ($got)" \
	[ "$got" = "$fast 33 500 500/30" ]
out=$(as $owner HOME="$home" XDG_RUNTIME_DIR="$run" "$bin/typra" 1 2>&1)
got=$(echo "$out" $(gnome_x11_held | head -2))
t "GNOME on X11 from a shell with only XDG_RUNTIME_DIR: its keys ($got)" \
	[ "$got" = "$slow 500 500" ]

# --- KDE Plasma: KWin decides; another user's is left alone.
new_session kde
socket=wayland-0
mkdir -p "$home/.config"
printf '[Keyboard]\nRepeatDelay=300\nRepeatRate=40\n' >"$home/.config/kcminputrc"
chown -R "$owner:$owner" "$home/.config"
started "$owner" "${owner_env[@]}" QT_QPA_PLATFORM=offscreen "$bin/kwin_wayland" --virtual \
	--xwayland --socket "$socket" >"$work/kwin.log" 2>&1
kwin_pid=$started
wait_for "$run/$socket" || unavailable "kwin_wayland did not start"
[ "$(read_repeat)" = "40 300" ] || unavailable "KWin announced no starting repeat"
mine=("${owner_env[@]}" WAYLAND_DISPLAY=$socket)
t "kwin, XDG_CURRENT_DESKTOP unset" expect "$fast" "" "30 500" $owner "${mine[@]}" -- 5
chmod 711 "$run"
chmod o+w "$run/$socket"
cp "$home/.config/kcminputrc" "$work/kcminputrc.before"
t "another user's KDE Plasma" expect "$slow" \
	"typra: keyboard repeat not changed: KDE Plasma ($not_yours)" "30 500" $other \
	HOME="$work/other" WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR="$run" \
	DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" XDG_CURRENT_DESKTOP=KDE -- 1
t "another user's KDE Plasma: its kcminputrc as it was" \
	cmp -s "$home/.config/kcminputrc" "$work/kcminputrc.before"
# As sudo leaves it: KWin's Xwayland (it takes no cookie; KWin 6 starts it
# when a client comes), XDG_CURRENT_DESKTOP. The display is the X socket
# KWin listens on.
kde_x_display=
for fd in /proc/"$kwin_pid"/fd/*; do
	inode=$(readlink "$fd" | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p')
	[ -n "$inode" ] || continue
	number=$(awk -v inode="$inode" '$7 == inode && $8 ~ /^@?\/tmp\/\.X11-unix\/X[0-9]+$/ {
		sub(/.*X/, "", $8); print $8; exit }' /proc/net/unix)
	[ -n "$number" ] && kde_x_display=:$number && break
done
[ -n "$kde_x_display" ] || unavailable "KWin listens on no X socket (no Xwayland)"
out=$(as $other HOME="$work/other" DISPLAY="$kde_x_display" XDG_CURRENT_DESKTOP=KDE \
	"$bin/typra" 1 2>"$work/stderr")
err=$(cat "$work/stderr")
kde_refused() {
	[ "$out" = "$slow" ] && [[ $err == "typra: keyboard repeat not changed: "* ]] &&
		[[ $err == *"KDE Plasma ($not_yours)"* ]] && [[ $err != *"; changed: "* ]]
}
t "another user's KDE Plasma, its Xwayland: nothing changed, KDE says why ($err)" kde_refused
t "another user's KDE Plasma, its Xwayland: Wayland clients keep 30 500" \
	[ "$(read_repeat)" = "30 500" ]
t "another user's KDE Plasma: its kcminputrc as it was" \
	cmp -s "$home/.config/kcminputrc" "$work/kcminputrc.before"
t "another user's KDE Plasma: no kcminputrc for the user typra ran as" \
	[ ! -e "$work/other/.config/kcminputrc" ]

# --- Phosh: phoc follows GNOME's keys. Its headless backend has no seat, so
# it runs on wlroots' X11 backend inside an Xvfb of its own.
new_session phosh
socket=wayland-0
gnome_start
started "$owner" "${owner_env[@]}" Xvfb -displayfd 3 -nolisten tcp -noreset \
	3>"$work/phosh/xdisplay" >"$work/xvfb.log" 2>&1
for _ in $(seq 100); do
	[ -s "$work/phosh/xdisplay" ] && break
	sleep 0.05
done
phoc_display=:$(cat "$work/phosh/xdisplay")
start_phoc() {
	started "$owner" "${owner_env[@]}" DISPLAY="$phoc_display" WLR_BACKENDS=x11 \
		WLR_RENDERER=pixman phoc >>"$work/phoc.log" 2>&1
	phoc_pid=$started
	wait_for "$run/$socket" && for _ in $(seq 100); do
		[ -n "$(read_repeat 2>/dev/null)" ] && return 0
		sleep 0.05
	done
	tail -20 "$work/phoc.log" >&2
	unavailable "phoc did not start"
}
start_phoc
t "phoc starts at 40 300" [ "$(read_repeat)" = "40 300" ]
mine=("${owner_env[@]}" WAYLAND_DISPLAY=$socket XDG_CURRENT_DESKTOP=Phosh:GNOME)
t "phoc (Phosh)" expect "$fast" "" "30 500" $owner "${mine[@]}" -- 5
t "phoc (Phosh), slow" expect "$slow" "" "2 500" $owner "${mine[@]}" -- 1
t "phoc (Phosh) without a session bus" expect "$fast" \
	"typra: keyboard repeat not changed: Phosh (no session bus at $work/phosh/bus: No such file or directory; run typra inside the Phosh session)" \
	"2 500" $owner HOME="$home" XDG_RUNTIME_DIR="$work/phosh" WAYLAND_DISPLAY="$run/$socket" \
	XDG_CURRENT_DESKTOP=Phosh:GNOME -- 5
stop "$phoc_pid"
rm -f "$run/$socket" "$run/$socket.lock"
start_phoc
t "phoc restarted keeps typra's 2 500" [ "$(read_repeat)" = "2 500" ]
stop "$phoc_pid"

# --- weston and cage: nothing to set while they run, and typra says so.
new_session weston
socket=wayland-0
# Its headless backend by weston 10's name, else by the later one.
for backend in headless-backend.so headless; do
	started "$owner" "${owner_env[@]}" weston --backend=$backend --socket=$socket \
		>>"$work/weston.log" 2>&1
	wait_for "$run/$socket" && break
done
[ -S "$run/$socket" ] || unavailable "weston did not start"
t "weston" expect "$fast" "typra: keyboard repeat not changed: Wayland (the compositor is weston; it reads [keyboard] repeat-rate and repeat-delay from weston.ini only when it starts)" \
	- $owner "${owner_env[@]}" WAYLAND_DISPLAY=$socket -- 5
new_session cage
started "$owner" "${owner_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
	WLR_RENDERER=pixman cage -- sleep 60 >"$work/cage.log" 2>&1
cage_pid=$started
for _ in $(seq 200); do
	socket=$(cd "$run" && ls wayland-? 2>/dev/null | head -1)
	[ -n "$socket" ] && break
	sleep 0.05
done
[ -n "$socket" ] || unavailable "cage did not start"
t "cage" expect "$fast" "typra: keyboard repeat not changed: Wayland (the compositor is cage; it has no repeat setting)" \
	- $owner "${owner_env[@]}" WAYLAND_DISPLAY=$socket -- 5

# cage's client ends with it, and with this test.
for child in $(cat /proc/"$cage_pid"/task/*/children 2>/dev/null); do pids+=("$child"); done

results sessions
