#!/bin/bash
# The cases, run by storetest.sh in a session of their own: starts an Xvfb
# and a session bus, puts a repeat of the user's own (300 ms, 40 a second)
# and other settings into the desktop's store, starts the desktop's daemon,
# then runs typra and reads back what X clients get and what the store
# holds, across a restart of the desktop.
set -uo pipefail
bin=$WORK/bin
. "$(dirname "$0")/../lib.sh"

pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait' EXIT

# The X server, with a cookie of its own.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$WORK/run/server.auth" "$WORK/run/client.auth"
xauth -q -f "$WORK/run/server.auth" add :0 . "$cookie"
Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$WORK/run/server.auth" \
	3>"$WORK/run/displayfd" >"$WORK/run/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
	grep -q '^[0-9]' "$WORK/run/displayfd" 2>/dev/null && break
	sleep 0.1
done
n=$(head -1 "$WORK/run/displayfd")
[ -n "$n" ] || unavailable "Xvfb did not start"
export DISPLAY=:$n XAUTHORITY=$WORK/run/client.auth
xauth -q add "$DISPLAY" . "$cookie"

# The session bus, where the desktop's services start on demand.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$WORK/run/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
	[ -S "$XDG_RUNTIME_DIR/bus" ] && break
	sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/bus" ] || unavailable "dbus-daemon did not start"

xkb() { "$bin/xkbrep" get | head -1 | awk '{ print $1, $2, $3 }'; }
# Waits up to 15 s for X clients to get WANT, and to keep it for TIMES reads
# a tenth of a second apart (default 1); false if they don't.
xkb_becomes() {
	local held=0
	for _ in $(seq 150); do
		[ "$(xkb)" = "$1" ] && held=$((held + 1)) || held=0
		[ $held -ge "${2:-1}" ] && return 0
		sleep 0.1
	done
	return 1
}
# A desktop's part may say itself when its daemon is done (settle).
settled() {
	# Without one, a second's hold: a desktop's daemon applies its store a
	# moment after typra, and on a loaded machine a change of the case
	# before, applied late, passes through another value first.
	if declare -F settle >/dev/null; then settle "$1"; else xkb_becomes "$1" 10; fi
}
# Ends the process that owns NAME on the session bus, and waits for it.
end_owner() {
	local pid
	pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
		--method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null |
		sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
	[ -n "$pid" ] || return 0
	kill "$pid"
	for _ in $(seq 100); do
		[ -d "/proc/$pid" ] || return 0
		sleep 0.05
	done
	return 1
}
daemon=
start_daemon() {  # COMMAND...
	"$@" >>"$WORK/run/daemon.log" 2>&1 &
	daemon=$!
	pids+=("$daemon")
}
stop_daemon() {  # [SIGNAL]
	kill -"${1:-TERM}" "$daemon" 2>/dev/null
	wait "$daemon" 2>/dev/null
	return 0
}

# A store of GSettings keys in dconf: the keyboard's in schema, the
# interval's key and its value at first, fast and slow; another schema's.
gsettings_store() {
	g() { gsettings "$@" | sed 's/^uint32 //'; }
	seed() {
		gsettings set $schema repeat true && gsettings set $schema delay 300 &&
			gsettings set $schema $interval $first &&
			gsettings set $schema remember-numlock-state false &&
			gsettings set $other gtk-theme Adwaita-dark &&
			[ -f "$XDG_CONFIG_HOME/dconf/user" ] ||
			unavailable "GSettings did not reach dconf (dconf-gsettings-backend)"
	}
	store() { echo "$(g get $schema repeat) $(g get $schema delay) $(g get $schema $interval)"; }
	others() { echo "$(g get $schema remember-numlock-state) $(g get $other gtk-theme)"; }
	store_from="true 300 $first" store_fast="true 500 $fast_value" store_slow="true 500 $slow_value"
	others="false 'Adwaita-dark'"
}

# Each desktop: its name in XDG_CURRENT_DESKTOP and the typra target's; seed
# (the user's repeat and other settings), start and stop (the daemon
# that applies them, and the store's service), store (the repeat it holds,
# in its own units), others (the user's other settings).
case $DESKTOP in
xfce)
	current=XFCE target=XFCE
	q() { xfconf-query -c "$1" -p "$2" "${@:3}"; }
	seed() {
		q keyboards /Default/KeyRepeat -n -t bool -s true &&
			q keyboards /Default/KeyRepeat/Delay -n -t int -s 300 &&
			q keyboards /Default/KeyRepeat/Rate -n -t int -s 40 &&
			q keyboards /Default/Numlock -n -t bool -s true &&
			q xsettings /Net/ThemeName -n -t string -s Adwaita-dark
	}
	start() { start_daemon xfsettingsd --no-daemon; }
	stop() { stop_daemon && end_owner org.xfce.Xfconf; }
	store() {
		echo "$(q keyboards /Default/KeyRepeat) $(q keyboards /Default/KeyRepeat/Delay)" \
			"$(q keyboards /Default/KeyRepeat/Rate)"
	}
	others() { echo "$(q keyboards /Default/Numlock) $(q xsettings /Net/ThemeName)"; }
	store_from="true 300 40" store_fast="true 500 30" store_slow="true 500 2"
	others="true Adwaita-dark"
	;;
cinnamon | mate)
	if [ "$DESKTOP" = cinnamon ]; then
		current=X-Cinnamon target=Cinnamon
		schema=org.cinnamon.desktop.peripherals.keyboard interval=repeat-interval
		first=25 fast_value=33 slow_value=500 other=org.cinnamon.desktop.interface
		# muffin 6 refuses to start without being told the session is X11's.
		start() { XDG_SESSION_TYPE=x11 start_daemon muffin --replace; }
		# muffin crashes on SIGTERM; the store is on disk either way.
		stop() { stop_daemon KILL && end_owner ca.desrt.dconf; }
	else
		current=MATE target=MATE
		schema=org.mate.peripherals-keyboard interval=rate
		first=40 fast_value=30 slow_value=2 other=org.mate.interface
		msd=$(command -v mate-settings-daemon || echo /usr/libexec/mate-settings-daemon)
		start() { start_daemon "$msd"; }
		stop() { stop_daemon && end_owner ca.desrt.dconf; }
	fi
	gsettings_store
	;;
lxqt)
	current=LXQt target="LXQt at its next start"
	conf=$XDG_CONFIG_HOME/lxqt/session.conf
	# The value QSettings reads: the last one in its section.
	v() {
		awk -F= -v s="[$1]" -v k="$2" '/^\[/ { on = ($0 == s) } on && $1 == k { v = $2 } END { print v }' \
			"$conf"
	}
	mine() {  # the user's file with this delay and interval
		printf '# my own\n[General]\nleave_confirmation=false\n\n[Keyboard]\nbeep=true\n'
		printf 'delay=%s\ninterval=%s\n\n[Mouse]\ncursor_size=24\n' "$1" "$2"
	}
	seed() { mkdir -p "${conf%/*}" && mine 300 25 >"$conf"; }
	start() { start_daemon lxqt-session; }
	stop() { stop_daemon; }
	store() { echo "$(v Keyboard delay) $(v Keyboard interval)"; }
	others() { echo "$(v Keyboard beep) $(v Mouse cursor_size) $(v General leave_confirmation)"; }
	store_from="300 25" store_fast="500 33" store_slow="500 500"
	others="true 24 false"
	;;
*)
	# shellcheck source=/dev/null
	. "$DESKTOPFILE"
	[ "${dconf:-}" = yes ] && gsettings_store
	;;
esac

seed || unavailable "$DESKTOP: can't put the user's own settings into its store"
start
xkb_becomes "300 25 on" || unavailable "$DESKTOP: its daemon did not apply the user's repeat (X clients get $(xkb))"
[ "$(store)" = "$store_from" ] || fail "$DESKTOP seed: the store holds '$(store)', not '$store_from'"
# What the desktop made of its file, which typra is to keep.
[ -n "${conf:-}" ] && started=$(cat "$conf")

# runs NAME STDOUT STDERR XKB STORE ARGS...: typra as the desktop's user,
# with the variables in typra_env.
typra_env=()
runs() {
	local name=$1 out=$2 err=$3 want=$4 held=$5
	shift 5
	env "${typra_env[@]}" XDG_CURRENT_DESKTOP="$current" "$bin/typra" "$@" \
		>"$WORK/run/out" 2>"$WORK/run/err"
	local status=$? got got_err
	got=$(cat "$WORK/run/out")
	got_err=$(cat "$WORK/run/err")
	if [ $status -ne 0 ] || [ "$got" != "$out" ] || [ "$got_err" != "$err" ]; then
		fail "$DESKTOP $name: exit $status, stdout '$got' (want '$out'), stderr '$got_err' (want '$err')"
	elif ! settled "$want"; then
		fail "$DESKTOP $name: X clients get '$(xkb)' and not yet '$want'"
	elif [ "$(xkb)" != "$want" ]; then
		fail "$DESKTOP $name: X clients get '$(xkb)', want '$want'"
	elif [ "$(store)" != "$held" ]; then
		fail "$DESKTOP $name: the store holds '$(store)', want '$held'"
	elif [ -n "$others" ] && [ "$(others)" != "$others" ]; then
		fail "$DESKTOP $name: the user's other settings are now '$(others)', not '$others'"
	else
		pass "$DESKTOP $name"
	fi
}

# name | arguments | stdout | what X clients get | what the store holds
while IFS='|' read -r name args out want held; do
	for field in name args out want held; do read -r "${field?}" <<<"${!field}"; done
	# shellcheck disable=SC2086
	held=store_$held
	runs "$name" "${!out}" "" "$want" "${!held}" $args
done <<'EOF'
usage     |       | usage          | 300 25 on  | from
usagezero | 0     | usage          | 300 25 on  | from
fast      | 5     | fast           | 500 33 on  | fast
slow      | 1     | slow           | 500 500 on | slow
fastagain | 9     | fast           | 500 33 on  | fast
EOF

# LXQt's file: every byte but the two values as the user wrote it.
if [ "$DESKTOP" = lxqt ]; then
	kept=$(sed 's/^delay=300$/delay=500/; s/^interval=25$/interval=33/' <<<"$started")
	[ "$(cat "$conf")" = "$kept" ] && [ "$kept" != "$started" ] && pass "$DESKTOP filekept" ||
		fail "$DESKTOP filekept: session.conf is now: $(cat "$conf")"
fi
declare -F kept >/dev/null && kept

# The next login: the desktop starts again from its store, over an X
# server whose repeat something else changed meanwhile.
stop || fail "$DESKTOP restart: the store's service did not end"
"$bin/xkbrep" set 660 40 on
start
if xkb_becomes "500 33 on"; then
	pass "$DESKTOP restart"
else
	fail "$DESKTOP restart: after the desktop started again X clients get '$(xkb)', not '500 33 on'"
fi
[ "$(store)" = "$store_fast" ] && pass "$DESKTOP restartstore" || fail "$DESKTOP restartstore: the store holds '$(store)'"
[ "$(others)" = "$others" ] && pass "$DESKTOP restartothers" ||
	fail "$DESKTOP restartothers: the user's other settings are now '$(others)'"

# XFCE running, another desktop named in the variable (a stale
# ~/.xsessionrc exports it): xfsettingsd on the bus decides, xfconf is set,
# no other desktop's store is written, and the next start keeps it.
if [ "$DESKTOP" = xfce ]; then
	strays=()
	# GNOME's store is a dconf database; Debian 13's xfsettingsd keeps one of
	# its own, made by the XFCE runs above: only one that none made counts.
	dconfs=()
	for f in "$XDG_CONFIG_HOME/dconf/user" "$HOME/.config/dconf/user"; do
		[ -e "$f" ] || dconfs+=("$f")
	done
	while IFS='|' read -r name named args out want held; do
		for field in name named args out want held; do read -r "${field?}" <<<"${!field}"; done
		held=store_$held
		# shellcheck disable=SC2086
		current=$named runs "$name" "${!out}" "" "$want" "${!held}" $args
		for f in "$XDG_CONFIG_HOME/kcminputrc" "$HOME/.config/kcminputrc" "${dconfs[@]}"; do
			[ -e "$f" ] && strays+=("$name: $f")
		done
	done <<'EOF'
namedgnome       | GNOME        | 1 | slow | 500 500 on | slow
namedkde         | KDE          | 1 | slow | 500 500 on | slow
namedubuntugnome | ubuntu:GNOME | 5 | fast | 500 33 on  | fast
namedkdefast     | KDE          | 5 | fast | 500 33 on  | fast
EOF
	[ ${#strays[@]} = 0 ] && pass "$DESKTOP namednoother" ||
		fail "$DESKTOP namednoother: another desktop's store was written: ${strays[*]}"
	stop || fail "$DESKTOP namedrestart: the store's service did not end"
	"$bin/xkbrep" set 660 40 on
	start
	if xkb_becomes "500 33 on"; then
		pass "$DESKTOP namedrestart"
	else
		fail "$DESKTOP namedrestart: after xfsettingsd started again X clients get '$(xkb)', not '500 33 on'"
	fi
	[ "$(store)" = "$store_fast" ] && pass "$DESKTOP namedrestartstore" ||
		fail "$DESKTOP namedrestartstore: the store holds '$(store)'"
fi

# The store can't be written: X11 is still set, and the line says why.
case $DESKTOP in
xfce)
	# A bus with no xfconfd to start.
	cat >"$WORK/run/bare.conf" <<EOF
<busconfig><type>session</type><listen>unix:tmpdir=$WORK/run</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>
</policy></busconfig>
EOF
	dbus-daemon --config-file="$WORK/run/bare.conf" --nofork --print-address=4 \
		4>"$WORK/run/bare.address" >/dev/null 2>&1 &
	pids+=($!)
	for _ in $(seq 100); do
		[ -s "$WORK/run/bare.address" ] && break
		sleep 0.05
	done
	why="org.freedesktop.DBus.Error.ServiceUnknown: The name org.xfce.Xfconf was not provided"
	why+=" by any .service files; install xfconf (Debian: xfconf)"
	typra_env=("DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/run/bare.address")")
	runs noxfconfd "$slow" "typra: keyboard repeat not changed: XFCE ($why); changed: X11" \
		"500 500 on" "$store_fast" 1
	typra_env=()
	;;
lxqt)
	chmod 500 "${conf%/*}"
	why="$conf.lock: Permission denied; lxqt-session sets the repeat it holds when it starts"
	runs readonly "$slow" "typra: keyboard repeat not changed: $target ($why); changed: X11" \
		"500 500 on" "$store_fast" 1
	chmod 700 "${conf%/*}"
	# No file yet: one with the section alone, which lxqt-session reads.
	rm "$conf"
	others='' runs nofile "$slow" "" "500 500 on" "$store_slow" 1
	[ "$(cat "$conf")" = "$(printf '[Keyboard]\ndelay=500\ninterval=500')" ] && pass "$DESKTOP nofilemade" ||
		fail "$DESKTOP nofilemade: session.conf is: $(cat "$conf")"
	;;
esac
declare -F extra >/dev/null && extra

results "$DESKTOP"
