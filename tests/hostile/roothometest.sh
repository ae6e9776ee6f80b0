#!/bin/bash
# Root with another user's HOME (env -i HOME=/home/alice, a sudo that keeps
# HOME): for every settings file typra rewrites, a link she planted to
# root's file or folder is not followed, her own file stays hers, and what
# is made for a new one is hers. alice is nobody, in a home of the test's
# own; wayfire and labwc are stand-ins (silentsocket) in root's session.
# typra runs without the tty capability or a controlling terminal: it can't
# reach this machine's console, and must not say it changed it.
# Usage: roothometest.sh TYPRA SILENTSOCKET
set -uo pipefail
typra=$1 silentsocket=$2

. "$(dirname "$0")/../lib.sh"

[ "$(id -u)" = 0 ] || unavailable "typra as root in another user's HOME needs root"
command -v setpriv >/dev/null || unavailable "setpriv is not installed (util-linux)"
command -v setsid >/dev/null || unavailable "setsid is not installed (util-linux)"

workspace
chmod 755 "$work"
mkdir -m 755 "$work/bin" "$work/xdg"
mkdir -m 700 "$work/run"
cp "$typra" "$work/bin/typra"
cp "$silentsocket" "$work/bin/wayfire"
cp "$silentsocket" "$work/bin/labwc"
chmod 755 "$work"/bin/*
alice=$work/alice run=$work/run

# No tty capability (CAP_SYS_TTY_CONFIG, 26) and no controlling terminal:
# KDKBDREP can't reach this machine's console. Checked before typra runs.
no_console=(setpriv --inh-caps=-all --bounding-set=-sys_tty_config setsid -w)
# shellcheck disable=SC2016 # the inner shell's
"${no_console[@]}" sh -c 'eff=$(sed -n "s/^CapEff:\t//p" /proc/self/status)
	[ $((0x$eff >> 26 & 1)) = 0 ] && ! (: </dev/tty)' </dev/null 2>/dev/null || {
	echo "FAIL: typra would run with the tty capability or a terminal" >&2
	exit 1
}

serve() {  # NAME SOCKET; labwc's reload is a SIGHUP, which must not end it
	(trap '' HUP && exec "$work/bin/$1" "$run/$2") >"$work/$1.out" 2>&1 &
	pids+=($!)
	for _ in $(seq 50); do
		grep -q ready "$work/$1.out" 2>/dev/null && return 0
		sleep 0.1
	done
	unavailable "$1 did not start"
}
serve wayfire wayland-1
serve labwc wayland-2

# name | the desktop's variables | the file under her HOME | her own file
# before (printf) | its lines after, blanks trimmed (comma between) | stderr
# after an edit (a pattern; none: silent)
kde_said="*kcminputrc holds it but KWin was not told*"
stores=(
	"kde|XDG_CURRENT_DESKTOP=KDE|.config/kcminputrc|[Keyboard]\nRepeatRate=2\n|RepeatDelay=500,RepeatRate=30,KeyRepeat=repeat|$kde_said"
	"lxqt|XDG_CURRENT_DESKTOP=LXQt|.config/lxqt/session.conf|[Keyboard]\ninterval=500\n|delay=500,interval=33|"
	"lxde|XDG_CURRENT_DESKTOP=LXDE|.config/lxsession/LXDE/desktop.conf|[Keyboard]\nInterval=500\n|Delay=500,Interval=33|"
	"wayfire|XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-1|.config/wayfire.ini|[input]\nkb_repeat_rate = 2\n|kb_repeat_delay = 500,kb_repeat_rate = 30|"
	"labwc|XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-2|.config/labwc/rc.xml|<labwc_config>\n</labwc_config>\n|<repeatRate>30</repeatRate>,<repeatDelay>500</repeatDelay>|"
)

# is PATH "UID:GID MODE", else why says what it is.
is() {
	local got
	got=$(stat -c '%u:%g %a' "$1")
	[ "$got" = "$2" ] || { why="$1 is $got, not $2" && return 1; }
}
# Root's own, which her links lead to: a file the store would read.
roots_own() {
	rm -rf "$work/rootdir" "$work/rootfile"
	mkdir -m 755 "$work/rootdir"
	# shellcheck disable=SC2059 # the table's escapes
	printf "$before" >"$work/rootfile"
	chmod 644 "$work/rootfile"
	cp "$work/rootfile" "$work/rootfile.before"
}
# hers PATH...: made as nobody's; a path ending in / is a folder.
hers() {
	local p
	for p; do
		case $p in */) mkdir -p "$p" ;; *) mkdir -p "${p%/*}" && touch "$p" ;; esac
	done
	chown -hR 65534:65534 "$alice"
}
# The four cases: her settings file a link to root's file; her config
# folder a link to root's; her own 0600 file; no config folder.
file_link() {
	hers "$alice/${file%/*}/"
	ln -s "$work/rootfile" "$alice/$file"
	chown -h 65534:65534 "$alice/$file"
}
dir_link() {
	hers "$alice/"
	ln -s "$work/rootdir" "$alice/.config"
	chown -h 65534:65534 "$alice/.config"
}
own() {
	hers "$alice/$file"
	# shellcheck disable=SC2059 # the table's escapes
	printf "$before" >"$alice/$file"
	chmod 600 "$alice/$file"
}
missing() { hers "$alice/"; }

# A link of hers: root's file and folder as they were, one line naming it.
not_followed() {
	cmp -s "$work/rootfile" "$work/rootfile.before" ||
		{ why="root's file is now: $(cat "$work/rootfile")" && return 1; }
	[ -z "$(ls -A "$work/rootdir")" ] ||
		{ why="root's folder holds: $(ls -A "$work/rootdir")" && return 1; }
	is "$work/rootfile" "0:0 644" && is "$work/rootdir" "0:0 755" || return 1
	[ "$out" = "$fast" ] || { why="stdout [$out]" && return 1; }
	case $err in
	*$'\n'*) why="more than one line: [$err]" && return 1 ;;
	"typra: keyboard repeat not changed: "*"$alice/$file: a symbolic link to another user's file, not followed"*) ;;
	*) why="stderr [$err]" && return 1 ;;
	esac
}
# Edited: the preset in it, the line the store says after an edit, and
# nothing but her own under her HOME.
edited() {
	[ "$out" = "$fast" ] || { why="stdout [$out]" && return 1; }
	# shellcheck disable=SC2053 # said is a pattern
	if [ -n "$said" ]; then [[ $err == $said ]]; else [ -z "$err" ]; fi ||
		{ why="stderr [$err]" && return 1; }
	local line lines
	IFS=, read -ra lines <<<"$after"
	for line in "${lines[@]}"; do
		sed 's/^[[:space:]]*//' "$alice/$file" 2>/dev/null | grep -Fxq -- "$line" ||
			{ why="no [$line] in: $(cat "$alice/$file" 2>&1)" && return 1; }
	done
	local others
	others=$(find "$alice" ! -user 65534 -o ! -group 65534)
	[ -z "$others" ] || { why="not hers: $others" && return 1; }
	[ "$(find "$alice/${file%/*}" -mindepth 1)" = "$alice/$file" ] ||
		{ why="left beside it: $(ls -A "$alice/${file%/*}")" && return 1; }
}
kept() {
	edited && is "$alice/$file" "65534:65534 600"
}

# case | what typra must have done
cases=(file_link:not_followed dir_link:not_followed own:kept missing:edited)
for s in "${stores[@]}"; do
	IFS='|' read -r store vars file before after said <<<"$s"
	for c in "${cases[@]}"; do
		rm -rf "$alice"
		mkdir -m 755 "$alice"
		roots_own
		"${c%%:*}"
		# shellcheck disable=SC2086 # vars are words
		env -i HOME="$alice" PATH=/usr/bin:/bin XDG_CONFIG_DIRS="$work/xdg" $vars \
			"${no_console[@]}" "$work/bin/typra" 5 </dev/null >"$work/out" 2>"$work/err"
		out=$(cat "$work/out") err=$(cat "$work/err")
		case $err in *"changed: "*console*)
			fail "$store-${c%%:*}: claims the console changed: [$err]"
			continue ;;
		esac
		t "$store-${c%%:*}" "${c#*:}"
	done
done

results roothome
