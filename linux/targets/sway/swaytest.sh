#!/bin/bash
# Runs the real typra against sway, headless, as an unprivileged user, and
# reads back what sway announces to clients (repeatinfo).
# Usage: swaytest.sh TYPRA REPEATINFO SILENTSOCKET
set -uo pipefail
typra=$1 repeatinfo=$2 silentsocket=$3

. "$(dirname "$0")/../../../tests/lib.sh"

command -v sway >/dev/null || unavailable "sway is not installed"
command -v wtype >/dev/null || unavailable "wtype is not installed"
command -v swaymsg >/dev/null || unavailable "swaymsg is not installed"
[ -n "$repeatinfo" ] && [ -x "$repeatinfo" ] ||
	unavailable "repeatinfo was not built (libwayland-dev)"

# sway refuses root: everything here runs as nobody when started as root.
[ ${#as_user[@]} = 0 ] || command -v setpriv >/dev/null || unavailable "setpriv is not installed"

workspace
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home"
mkdir -m 755 "$work/bin"
cp "$typra" "$repeatinfo" "$silentsocket" "$work/bin/"
chmod 755 "$work"/bin/*
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home"
run=$work/run
cat >"$work/config" <<'EOF'
xwayland disable
input type:keyboard {
	repeat_delay 660
	repeat_rate 25
}
EOF
chmod 644 "$work/config"

# A clean environment for everything started here; a plain command (no
# function) so that $! is the process itself.
user=("${as_user[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$run" PATH=/usr/bin:/bin)

"${user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
	sway -c "$work/config" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
	sock=$(ls "$run"/sway-ipc.*.sock 2>/dev/null | head -1)
	display=$(ls "$run" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1)
	[ -n "$sock" ] && [ -n "$display" ] && break
	sleep 0.1
done
if [ -z "$sock" ] || [ -z "$display" ]; then
	tail -20 "$work/sway.log" >&2
	unavailable "sway did not start"
fi
session=(WAYLAND_DISPLAY="$display" SWAYSOCK="$sock")

# The seat has a keyboard only while a virtual keyboard exists: wtype's,
# kept alive by its sleep before typing.
"${user[@]}" "${session[@]}" wtype -s 600000 x &
pids+=($!)
start="25 660"
for _ in $(seq 50); do
	[ "$("${user[@]}" "${session[@]}" "$work/bin/repeatinfo" 2>/dev/null)" = "$start" ] && break
	sleep 0.1
done
[ "$("${user[@]}" "${session[@]}" "$work/bin/repeatinfo")" = "$start" ] ||
	{ echo "FAIL: sway's seat announces no keyboard with its own setting" >&2; exit 1; }

# Stand-ins: a socket whose listener never answers, and one left by a
# listener that is gone.
"${user[@]}" "$work/bin/silentsocket" "$run/silent" >"$work/silent.out" &
pids+=($!)
"${user[@]}" "$work/bin/silentsocket" "$run/stale" >"$work/stale.out" &
stale_pid=$!
for _ in $(seq 50); do
	grep -q ready "$work/silent.out" && grep -q ready "$work/stale.out" && break
	sleep 0.1
done
kill "$stale_pid"
wait "$stale_pid" 2>/dev/null
[ -S "$run/stale" ] && [ -S "$run/silent" ] || { echo "FAIL: no stand-in sockets" >&2; exit 1; }

no_sock="$run/sway-ipc.65534.1.sock"

# t NAME in_sway ENVIRONMENT WANTOUTPUT WANT"RATE DELAY" WANTSTDERR(a pattern) ARGS...
# Each case starts from sway's own setting; typra gets only the environment given.
in_sway() {
	local env=$1 want_out=$2 want_rep=$3 want_err=$4
	shift 4
	"${user[@]}" "${session[@]}" swaymsg -q \
		"input type:keyboard repeat_delay 660; input type:keyboard repeat_rate 25" ||
		echo "swaymsg could not restore the start" >&2
	local envs
	read -ra envs <<<"$env"
	local began=$SECONDS
	"${user[@]}" "${envs[@]}" setsid -w "$work/bin/typra" "$@" </dev/null >"$work/out" 2>"$work/err"
	local rc=$? took=$((SECONDS - began))
	local got out err
	got=$("${user[@]}" "${session[@]}" "$work/bin/repeatinfo" 2>&1)
	out=$(cat "$work/out"; echo .)
	out=${out%.}
	err=$(cat "$work/err")
	# shellcheck disable=SC2053
	[ "$out" = "$want_out" ] && [ $rc = 0 ] && [ "$got" = "$want_rep" ] &&
		[[ $err == $want_err ]] && [ "$(wc -l <"$work/err")" -le 1 ] && [ $took -le 3 ] && return
	why="out [$out] status $rc repeat [$got] (wanted $want_rep) stderr [$err] ${took}s"
	return 1
}

here="WAYLAND_DISPLAY=$display SWAYSOCK=$sock"
t fast in_sway "$here" "$fast" "30 500" "" 5
t slow in_sway "$here" "$slow" "2 500" "" 1
t fast_four in_sway "$here" "$fast" "30 500" "" 4
t first_counts in_sway "$here" "$slow" "2 500" "" 1 5
t first_counts_fast in_sway "$here" "$fast" "30 500" "" 5 1
t none in_sway "$here" "$usage" "$start" ""
t zero in_sway "$here" "$usage" "$start" "" 0
t word in_sway "$here" "$usage" "$start" "" slow
t empty in_sway "$here" "$usage" "$start" "" ""
t absolute_display in_sway "WAYLAND_DISPLAY=$run/$display SWAYSOCK=$sock" "$fast" "30 500" "" 5
t off_wayland in_sway "SWAYSOCK=$sock" "$fast" "30 500" "" 5
# A shell with only XDG_RUNTIME_DIR (ssh): sway's own sockets found there.
t from_ssh in_sway "" "$slow" "2 500" "" 1

t stale_no_socket in_sway "WAYLAND_DISPLAY=$display SWAYSOCK=$no_sock" "$fast" "$start" \
	"typra: keyboard repeat not changed: sway ($no_sock: no such socket; *)" 5
t stale_no_listener in_sway "WAYLAND_DISPLAY=$display SWAYSOCK=$run/stale" "$slow" "$start" \
	"typra: keyboard repeat not changed: sway ($run/stale: nobody listening; *)" 1
t silent in_sway "WAYLAND_DISPLAY=$display SWAYSOCK=$run/silent" "$fast" "$start" \
	"typra: keyboard repeat not changed: sway ($run/silent: sway did not answer within 2000 ms)" 5
# No SWAYSOCK (a terminal that D-Bus, tmux or a user service started): the
# socket of the sway that serves WAYLAND_DISPLAY, found by its pid.
t no_sway_sock in_sway "WAYLAND_DISPLAY=$display" "$fast" "30 500" "" 5
t no_sway_sock_slow in_sway "WAYLAND_DISPLAY=$display" "$slow" "2 500" "" 1
t no_sway_sock_absolute in_sway "WAYLAND_DISPLAY=$run/$display" "$fast" "30 500" "" 5
# An unknown compositor, and sway's socket inherited into its session: sway
# is not the one the user types in, so it is left alone.
t unknown in_sway "WAYLAND_DISPLAY=$run/silent" "$fast" "$start" \
	"typra: keyboard repeat not changed: Wayland (the compositor is silentsocket; typra can't set its repeat*)" 5
t inherited_sway_sock in_sway "WAYLAND_DISPLAY=$run/silent SWAYSOCK=$sock" "$fast" "$start" \
	"typra: keyboard repeat not changed: Wayland (the compositor is silentsocket; *)" 5
t unreachable in_sway "WAYLAND_DISPLAY=$run/stale" "$fast" "$start" \
	"typra: keyboard repeat not changed: Wayland (can't tell which compositor serves WAYLAND_DISPLAY $run/stale (Connection refused); *)" 5

results sway || {
	tail -5 "$work/sway.log"
	exit 1
}
