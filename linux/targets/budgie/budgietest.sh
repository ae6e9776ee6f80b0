# shellcheck shell=bash disable=SC2034 # sourced; the harness reads the variables
# Budgie's part of tests/x11/storetest.sh, which sources it: budgie-wm on
# X11, which applies GNOME's keyboard keys from dconf as mutter does.
needs() {
	need budgie-wm budgie-core
	need gsettings libglib2.0-bin
}
dconf=yes
current=Budgie:GNOME target=GNOME
schema=org.gnome.desktop.peripherals.keyboard interval=repeat-interval
first=25 fast_value=33 slow_value=500 other=org.gnome.desktop.interface
# budgie-wm asks logind which session it is in: told here.
start() { XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=$current start_daemon budgie-wm --replace; }
stop() { stop_daemon && end_owner ca.desrt.dconf; }
