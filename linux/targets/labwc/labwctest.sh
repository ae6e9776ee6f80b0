#!/bin/bash
# Runs the real typra against labwc, headless, as an unprivileged user: typra
# writes the repeat into the user's rc.xml (everything else in it kept) and
# asks the running labwc to reload it; repeatinfo reads back what labwc then
# announces to clients.
# Usage: labwctest.sh TYPRA REPEATINFO
set -uo pipefail
typra=$1 repeatinfo=$2

. "$(dirname "$0")/../../../tests/lib.sh"

command -v labwc >/dev/null || unavailable "labwc is not installed (Debian 13 has it)"
command -v wtype >/dev/null || unavailable "wtype is not installed"
[ -n "$repeatinfo" ] && [ -x "$repeatinfo" ] || unavailable "repeatinfo was not built (libwayland-dev)"
[ ${#as_user[@]} = 0 ] || command -v setpriv >/dev/null || unavailable "setpriv is not installed"

workspace
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home" "$work/config"
mkdir -m 755 "$work/bin"
cp "$typra" "$repeatinfo" "$work/bin/"
chmod 755 "$work"/bin/*
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home" "$work/config"
run=$work/run
rc=$work/config/labwc/rc.xml
# The system's rc.xml, which labwc reads when the user has none.
mkdir -p "$work/xdg/labwc"
printf '<labwc_config>\n  <theme><name>System</name></theme>\n</labwc_config>\n' >"$work/xdg/labwc/rc.xml"
chmod -R a+rX "$work/xdg"
user=("${as_user[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/config"
	XDG_CONFIG_DIRS="$work/xdg" PATH=/usr/bin:/bin)

# A file of the user's own with more in it than the repeat, in tabs, with a
# comment and a mode of its own: all of it must survive.
original() {
	printf '<?xml version="1.0" encoding="UTF-8"?>\n<!-- mine: keep me -->\n<labwc_config>\n'
	printf '\t<core><gap>4</gap></core>\n\t<theme>\n\t\t<name>Adwaita</name>\n\t</theme>\n'
	printf '\t<keyboard>\n\t\t<numlock>off</numlock>\n\t\t<repeatRate>%s</repeatRate>\n' "$1"
	printf '\t\t<repeatDelay>%s</repeatDelay>\n\t</keyboard>\n</labwc_config>\n' "$2"
}
# No file of the user's or the system's: just the keyboard element.
minimal() {
	printf '<labwc_config>\n  <keyboard>\n    <repeatRate>%s</repeatRate>\n' "$1"
	printf '    <repeatDelay>%s</repeatDelay>\n  </keyboard>\n</labwc_config>\n' "$2"
}
# None of the user's: the system's, with the keyboard element.
systems() {
	printf '<labwc_config>\n  <theme><name>System</name></theme>\n  <keyboard>\n'
	printf '    <repeatRate>%s</repeatRate>\n    <repeatDelay>%s</repeatDelay>\n' "$1" "$2"
	printf '  </keyboard>\n</labwc_config>\n'
}
"${user[@]}" mkdir -p "$work/config/labwc"
original 25 600 | "${user[@]}" tee "$rc" >/dev/null
"${user[@]}" chmod 640 "$rc"

"${user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
	labwc >"$work/labwc.log" 2>&1 &
labwc=$!
pids+=("$labwc")
display=
for _ in $(seq 50); do
	display=$(ls "$run" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1)
	[ -n "$display" ] && break
	sleep 0.1
done
if [ -z "$display" ]; then
	tail -20 "$work/labwc.log" >&2
	unavailable "labwc did not start"
fi
# setpriv execs: the pid started is labwc's own.
session=(WAYLAND_DISPLAY="$display" XDG_CURRENT_DESKTOP=labwc:wlroots)
"${user[@]}" "${session[@]}" wtype -s 600000 x &
pids+=($!)
start="25 600"
got=$("${user[@]}" "${session[@]}" "$work/bin/repeatinfo" "$start")
[ "$got" = "$start" ] || { echo "FAIL: labwc announces [$got], not its rc.xml's $start" >&2; exit 1; }

# A pid left from a labwc that has ended, and a live process of the user's
# that a SIGHUP would end: neither is signalled.
sleep 0 &
stale=$!
wait $stale
"${user[@]}" sleep 600 &
sleeper=$!
pids+=("$sleeper")

# t NAME rcxml LABWC_PID BEFORE ARGS WANTOUTPUT WANT"RATE DELAY" WANTRCXML:
# BEFORE the user's rc.xml before (keep; none; none, nor the system's), ARGS
# typra's words, WANTRCXML the function and numbers that write the rc.xml
# after.
rcxml() {
	local pid=$1 before=$2 args=$3 want_out=$4 want_rep=$5 want=$6
	[ "$before" = keep ] || "${user[@]}" rm -f "$rc"
	[ "$before" = neither ] && mv "$work/xdg/labwc/rc.xml" "$work/xdg/labwc/rc.away"
	# shellcheck disable=SC2086 # the function and its numbers
	$want >"$work/want"
	local mode status out err got same new_mode
	mode=$(stat -c %a "$rc" 2>/dev/null)
	# shellcheck disable=SC2086 # args are words
	"${user[@]}" "${session[@]}" ${pid:+LABWC_PID=$pid} setsid -w "$work/bin/typra" $args \
		</dev/null >"$work/out" 2>"$work/err"
	status=$?
	out=$(cat "$work/out")
	err=$(cat "$work/err")
	got=$("${user[@]}" "${session[@]}" "$work/bin/repeatinfo" "$want_rep")
	same=0
	cmp -s "$work/want" "$rc" && same=1
	[ "$before" = neither ] && mv "$work/xdg/labwc/rc.away" "$work/xdg/labwc/rc.xml"
	new_mode=$(stat -c %a "$rc" 2>/dev/null)
	note="-> $got"
	[ "$out" = "$want_out" ] && [ $status = 0 ] && [ -z "$err" ] && [ "$got" = "$want_rep" ] &&
		[ $same = 1 ] && { [ -z "$mode" ] || [ "$mode" = "$new_mode" ]; } && return
	why="out [$out] status $status stderr [$err] repeat [$got] (wanted $want_rep) mode $mode -> $new_mode"
	diff "$work/want" "$rc" | head -20
	return 1
}
t fast rcxml "$labwc" keep 5 "$fast" "30 500" "original 30 500"
t slow rcxml "$labwc" keep 1 "$slow" "2 500" "original 2 500"
t usage rcxml "$labwc" keep 0 "$usage" "2 500" "original 2 500"
t stale_pid rcxml "$stale" keep 5 "$fast" "30 500" "original 30 500"
t other_process rcxml "$sleeper" keep 1 "$slow" "2 500" "original 2 500"
t no_pid rcxml "" keep 1 "$slow" "2 500" "original 2 500"
t nobodys rcxml "$labwc" neither 5 "$fast" "30 500" "minimal 30 500"
t systems rcxml "$labwc" none 1 "$slow" "2 500" "systems 2 500"
kill -0 "$labwc" 2>/dev/null || fail "labwc: gone"
kill -0 "$sleeper" 2>/dev/null || fail "other_process: LABWC_PID's process was signalled"

# labwc started with -C DIR (as Budgie starts it) reads DIR/rc.xml alone:
# typra edits that one and leaves the user's own file as it was.
kill "$labwc"
wait "$labwc" 2>/dev/null
config_dir=$work/home/.config/budgie-desktop/labwc
"${user[@]}" mkdir -p "$config_dir"
original 25 600 | "${user[@]}" tee "$config_dir/rc.xml" >/dev/null
cp "$rc" "$work/user_rc"
"${user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
	labwc -C "$config_dir" >"$work/labwc.log" 2>&1 &
labwc=$!
pids+=("$labwc")
for _ in $(seq 50); do
	[ -S "$run/$display" ] && break
	sleep 0.1
done
"${user[@]}" "${session[@]}" wtype -s 600000 x &
pids+=($!)
"${user[@]}" "${session[@]}" "$work/bin/repeatinfo" "25 600" >/dev/null
"${user[@]}" "${session[@]}" setsid -w "$work/bin/typra" 5 </dev/null >"$work/out" 2>"$work/err"
status=$?
got=$("${user[@]}" "${session[@]}" "$work/bin/repeatinfo" "30 500")
original 30 500 >"$work/want"
if [ $status = 0 ] && [ ! -s "$work/err" ] && [ "$got" = "30 500" ] &&
	cmp -s "$work/want" "$config_dir/rc.xml" && cmp -s "$work/user_rc" "$rc"; then
	pass config_dir "-> $got"
else
	fail "config_dir: status $status stderr [$(cat "$work/err")] repeat [$got]"
	diff "$work/want" "$config_dir/rc.xml" | head -10
	cmp "$work/user_rc" "$rc"
fi


results labwc || {
	tail -5 "$work/labwc.log"
	exit 1
}
