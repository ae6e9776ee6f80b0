# shellcheck shell=bash disable=SC2034 # sourced; the harness reads the variables
# GNOME Flashback's part of tests/x11/storetest.sh, which sources it:
# gnome-flashback, which applies GNOME's keyboard keys from dconf, beside
# metacity, without gnome-session (it needs a system bus).
needs() {
	need gnome-flashback gnome-flashback
	need metacity metacity
	need gsettings libglib2.0-bin
}
dconf=yes
current=GNOME-Flashback:GNOME target=GNOME
schema=org.gnome.desktop.peripherals.keyboard interval=repeat-interval
first=25 fast_value=33 slow_value=500 other=org.gnome.desktop.interface
wm=
start() {
	XDG_CURRENT_DESKTOP=$current start_daemon gnome-flashback
	metacity >>"$WORK/run/daemon.log" 2>&1 &
	wm=$!
	pids+=("$wm")
}
stop() {
	kill "$wm" 2>/dev/null
	wait "$wm" 2>/dev/null
	stop_daemon && end_owner ca.desrt.dconf
}
