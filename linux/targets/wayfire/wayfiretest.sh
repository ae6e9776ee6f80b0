#!/bin/bash
# Runs the real typra in a Wayland session whose socket a process named
# wayfire serves (a copy of silentsocket: Debian's wayfire needs a DRM
# device), as an unprivileged user: typra writes the repeat into the file
# wayfire reads, every other byte and its mode kept.
# Usage: wayfiretest.sh TYPRA SILENTSOCKET
set -uo pipefail
typra=$1 silentsocket=$2

. "$(dirname "$0")/../../../tests/lib.sh"

[ ${#as_user[@]} = 0 ] || command -v setpriv >/dev/null || unavailable "setpriv is not installed"

workspace
chmod 755 "$work"
mkdir -m 700 "$work/run" "$work/home" "$work/config"
mkdir -m 755 "$work/bin"
cp "$typra" "$work/bin/typra"
cp "$silentsocket" "$work/bin/wayfire"
cp "$silentsocket" "$work/bin/othercompositor"
chmod 755 "$work"/bin/*
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home" "$work/config"
run=$work/run config=$work/config
user=("${as_user[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$config"
	PATH=/usr/bin:/bin)

serve() {  # NAME SOCKET: the compositor NAME on run/SOCKET
	"${user[@]}" "$work/bin/$1" "$run/$2" >"$work/$1.out" 2>&1 &
	pids+=($!)
	for _ in $(seq 50); do
		grep -q ready "$work/$1.out" 2>/dev/null && return 0
		sleep 0.1
	done
	unavailable "$1 did not start"
}
serve wayfire wayland-1
serve othercompositor wayland-2

# A file of the user's own, with more in it than the repeat.
mine() {
	printf '# mine\n[core]\nplugins = cube expo # and more\n\n[input]\nxkb_layout = us\\#x\n'
	printf 'kb_repeat_delay = %s\nkb_repeat_rate = %s # fast\n\n[cube]\nzoom = 0.1\n' "$1" "$2"
}
minimal() { printf '[input]\nkb_repeat_delay = %s\nkb_repeat_rate = %s\n' "$1" "$2"; }
none() { :; }

relative="typra: keyboard repeat not changed: wayfire (WAYFIRE_CONFIG_FILE=w.ini is no absolute path; typra changes no file)"
unknown="typra: keyboard repeat not changed: Wayland (the compositor is othercompositor; typra can't set its repeat: use its own settings)"
# name | socket | WAYFIRE_CONFIG_FILE | the file there before (its path under
# config, what) | args | stdout | stderr | the file after | the others there after
cases=(
	"given|wayland-1|$work/home/w.ini|../home/w.ini:mine 400 40|5|$fast||mine 500 30|"
	"folder|wayland-1||wayfire/wayfire.ini:mine 400 40|1|$slow||mine 500 2|"
	"folderoverold|wayland-1||wayfire/wayfire.ini:mine 400 40,wayfire.ini:mine 300 20|5|$fast||mine 500 30|wayfire.ini:mine 300 20"
	"old|wayland-1||wayfire.ini:mine 400 40|1|$slow||mine 500 2|"
	"nofile|wayland-1||wayfire.ini:none|5|$fast||minimal 500 30|"
	"usage|wayland-1||wayfire.ini:mine 400 40|0|$usage||mine 400 40|"
	"relative|wayland-1|w.ini|wayfire.ini:mine 400 40|5|$fast|$relative|mine 400 40|"
	"othercompositor|wayland-2||wayfire.ini:mine 400 40|5|$fast|$unknown|mine 400 40|"
)
for c in "${cases[@]}"; do
	IFS='|' read -r name socket given before args want_out want_err after others <<<"$c"
	"${user[@]}" rm -rf "$config/wayfire" "$config/wayfire.ini" "$work/home/w.ini"
	IFS=, read -ra files <<<"$before"
	target=
	for f in "${files[@]}"; do
		path=$config/${f%%:*}
		[ -z "$target" ] && target=$path
		[ "${f#*:}" = none ] && continue
		"${user[@]}" mkdir -p "${path%/*}"
		# shellcheck disable=SC2086 # the function and its numbers
		${f#*:} | "${user[@]}" tee "$path" >/dev/null
		"${user[@]}" chmod 640 "$path"
	done
	mode=$(stat -c %a "$target" 2>/dev/null)
	# shellcheck disable=SC2086 # args are words
	"${user[@]}" WAYLAND_DISPLAY="$socket" ${given:+WAYFIRE_CONFIG_FILE=$given} \
		setsid -w "$work/bin/typra" $args </dev/null >"$work/out" 2>"$work/err"
	status=$?
	out=$(cat "$work/out") err=$(cat "$work/err")
	# shellcheck disable=SC2086
	${after} >"$work/want"
	why=
	[ $status = 0 ] && [ "$out" = "$want_out" ] && [ "$err" = "$want_err" ] ||
		why="exit $status, stdout [$out], stderr [$err]"
	[ -n "$why" ] || cmp -s "$work/want" "$target" || why="$target is: $(cat "$target" 2>&1)"
	[ -n "$why" ] || [ -z "$mode" ] || [ "$(stat -c %a "$target")" = "$mode" ] ||
		why="its mode is now $(stat -c %a "$target"), not $mode"
	if [ -z "$why" ] && [ -n "$others" ]; then
		# shellcheck disable=SC2086
		${others#*:} >"$work/want"
		cmp -s "$work/want" "$config/${others%%:*}" || why="${others%%:*} changed"
	fi
	if [ -z "$why" ]; then
		pass "$name"
	else
		fail "$name: $why"
	fi
done

results wayfire
