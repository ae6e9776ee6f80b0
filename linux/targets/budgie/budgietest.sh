# shellcheck shell=bash disable=SC2034 # sourced; the harness reads the variables
# Budgie's part of tests/x11/storetest.sh, which sources it: budgie-wm on
# X11, which applies GNOME's keyboard keys from dconf as mutter does.
needs() {
	need budgie-wm budgie-core
	need gsettings libglib2.0-bin
}
dconf=yes
current=Budgie:GNOME row=GNOME
schema=org.gnome.desktop.peripherals.keyboard interval=repeat-interval
first=25 fastvalue=33 slowvalue=500 other=org.gnome.desktop.interface
# budgie-wm asks logind which session it is in: told here.
start() { XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=$current startdaemon budgie-wm --replace; }
stop() { stopdaemon && endowner ca.desrt.dconf; }
