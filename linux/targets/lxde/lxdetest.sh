# shellcheck shell=bash disable=SC2034 # sourced; the harness reads the variables
# LXDE's part of tests/x11/storetest.sh, which sources it: lxsession and
# its desktop.conf, with the user's other groups and keys; lxsession found
# by the pid it gives its children, and its session named by -s; no file
# of the user's, from the system's or from nothing.
needs() { need lxsession lxsession; }

current=LXDE target=LXDE
folder=${XDG_CONFIG_HOME:-}/lxsession
conf=$folder/LXDE/desktop.conf
system=${WORK:-}/xdg/lxsession/LXDE/desktop.conf
# The value GKeyFile reads: the last one in any of its groups.
v() {  # GROUP KEY [FILE]
	awk -F= -v s="[$1]" -v k="$2" '/^\[/ { on = ($0 == s) } on && $1 == k { v = $2 } END { print v }' \
		"${3:-$conf}"
}
# Nothing of this machine's started: no autostart, no agents.
quiet='disable_autostart=all\nkeyring/command=none\nclipboard/command=none\npolkit/command=none\nscreensaver/command=none\n'
mine() {  # the user's file with this delay and interval
	printf '# my own\n[Session]\n%b\n[GTK]\nsNet/ThemeName=Clearlooks\n\n' "$quiet"
	printf '[Keyboard]\nDelay=%s\nBeep=1\nInterval=%s\n\n[Mouse]\nLeftHanded=1\n' "$1" "$2"
}
seed() { mkdir -p "${conf%/*}" && mine 300 25 >"$conf"; }
session=LXDE
# lxsession logs each reload of its file into the X server: done once its
# log has been still a moment.
log_still() {
	local log=$HOME/.cache/lxsession/$session/run.log size=-1 still=0
	for _ in $(seq 100); do
		[ "$(stat -c %s "$log" 2>/dev/null || echo -1)" = "$size" ] && still=$((still + 1)) || still=0
		[ $still -ge 3 ] && [ "$size" != -1 ] && return 0
		size=$(stat -c %s "$log" 2>/dev/null || echo -1)
		sleep 0.1
	done
}
# lxsession's children learn its pid from it, as typra does here. When it
# starts it writes its own keys into the file one by one, each change
# reloading its settings: started once its log is still.
start() {
	rm -f "$HOME/.cache/lxsession/$session/run.log"
	start_daemon lxsession -s "$session" -e LXDE
	export _LXSESSION_PID=$daemon
	log_still
}
stop() { stop_daemon; }
store() { echo "$(v Keyboard Delay) $(v Keyboard Interval)"; }
others() { echo "$(v GTK sNet/ThemeName) $(v Mouse LeftHanded) $(v Keyboard Beep) $(v Session disable_autostart)"; }
store_from="300 25" store_fast="500 33" store_slow="500 500"
others="Clearlooks 1 1 all"

# lxsession applies a changed file by itself, a moment after typra: what
# X clients get is read once that reload is over (the reload of a run
# before, late on a loaded machine, passes through other values).
settle() { log_still && xkb_becomes "$1"; }

# Every byte but the two values as lxsession left it: it writes its own
# keys into the file when it starts.
kept() {
	local want
	want=$(sed 's/^Delay=300$/Delay=500/; s/^Interval=25$/Interval=33/' <<<"$started")
	[ "$(cat "$conf")" = "$want" ] && [ "$want" != "$started" ] && pass "$DESKTOP filekept" ||
		fail "$DESKTOP filekept: desktop.conf is now: $(cat "$conf")"
}

# expect NAME XKB: lxsession, started again, gives X clients XKB.
restarted() {
	stop
	"$bin/xkbrep" set 660 40 on
	start
	xkb_becomes "$2" && pass "$DESKTOP $1" || fail "$DESKTOP $1: after lxsession started again X clients get '$(xkb)', not '$2'"
}

extra() {
	# lxsession running decides over XDG_CURRENT_DESKTOP.
	current=GNOME runs overvariable "$slow" "" "500 500 on" "$store_slow" 1

	# The file can't be written: X11 is still set, and the line says why.
	chmod 500 "${conf%/*}"
	# lxsession watches the folder: the chmod itself, like the case before's
	# write, makes it load the file again and set its repeat, late on a
	# loaded machine; let that end before X11 is set again.
	sleep 2
	why="$conf: can't write it: Permission denied; lxsession sets the repeat it holds when it starts"
	runs readonly "$fast" "typra: keyboard repeat not changed: $target ($why); changed: X11" \
		"500 33 on" "$store_slow" 5
	chmod 700 "${conf%/*}"

	# No file of the user's: the system's, every group of it kept, which
	# lxsession then reads at its next start.
	rm "$conf"
	mkdir -p "${system%/*}"
	printf '[Session]\n%b\n[GTK]\nsNet/ThemeName=System\n\n[Keyboard]\nDelay=600\nInterval=50\n' "$quiet" >"$system"
	others='' runs fromsystem "$slow" "" "500 500 on" "$store_slow" 1
	[ "$(cat "$conf")" = "$(sed 's/^Delay=600$/Delay=500/; s/^Interval=50$/Interval=500/' "$system")" ] &&
		pass "$DESKTOP fromsystemkept" || fail "$DESKTOP fromsystemkept: desktop.conf is: $(cat "$conf")"
	restarted fromsystemrestart "500 500 on"
	[ "$(v Session disable_autostart)" = all ] && pass "$DESKTOP fromsystemsession" ||
		fail "$DESKTOP fromsystemsession: the new file lost [Session]: $(cat "$conf")"

	# Neither: the group alone.
	rm "$conf" "$system"
	others='' runs nofile "$fast" "" "500 33 on" "$store_fast" 5
	[ "$(cat "$conf")" = "$(printf '[Keyboard]\nDelay=500\nInterval=33')" ] && pass "$DESKTOP nofilemade" ||
		fail "$DESKTOP nofilemade: desktop.conf is: $(cat "$conf")"
	restarted nofilerestart "500 33 on"

	# Another session of lxsession's (-s): its own folder.
	stop
	local lxde
	lxde=$(cat "$conf")
	session=Pi conf=$folder/Pi/desktop.conf
	seed
	start
	xkb_becomes "300 25 on" || fail "$DESKTOP othersession: lxsession -s Pi did not apply its file (X clients get $(xkb))"
	current='' runs othersession "$slow" "" "500 500 on" "$store_slow" 1
	[ "$(cat "$folder/LXDE/desktop.conf")" = "$lxde" ] && pass "$DESKTOP othersessionalone" ||
		fail "$DESKTOP othersessionalone: LXDE's file changed as well"
}
