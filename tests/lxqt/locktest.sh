#!/bin/bash
# LXQt's session.conf shared with Qt 5's own writers: the real typra beside
# qtwriter (QSettings and QLockFile themselves) in a HOME of the test's own,
# as nobody when root; then, as root, a HOME of another user's.
# Usage: locktest.sh TYPRA QTWRITER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
typra=$1 qtwriter=${2:-}

. "$here/../lib.sh"

[ -n "$qtwriter" ] && [ -x "$qtwriter" ] || unavailable "qtwriter was not built (qtbase5-dev)"
command -v setsid >/dev/null || unavailable "setsid is not installed (util-linux)"

workspace
chmod 755 "$work"
mkdir -m 755 "$work/bin"
cp "$typra" "$qtwriter" "$work/bin/"
chmod 755 "$work"/bin/*
mkdir -m 700 "$work/home"
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/home"
conf=$work/home/.config/lxqt/session.conf
later="lxqt-session sets the repeat it holds when it starts"
lead="typra: keyboard repeat not changed: LXQt at its next start"


# As LXQt's user from a shell of the session: no X server (LXQt's file
# alone is set), no terminal (no console is touched). HOME=DIR first to
# run as root in another user's HOME.
typra_as() {
	local home=$work/home
	case ${1:-} in HOME=*) home=${1#HOME=} && shift ;; esac
	local who=("${as_user[@]}")
	[ "$home" = "$work/home" ] || who=()
	"${who[@]}" env -i HOME="$home" XDG_CURRENT_DESKTOP=LXQt PATH=/usr/bin:/bin \
		setsid -w "$work/bin/typra" "$@"
}
qt() { "${as_user[@]}" env -i HOME="$work/home" "$work/bin/qtwriter" "$@"; }
fresh() {
	rm -rf "$work/home/.config"
	"${as_user[@]}" mkdir -p "${conf%/*}"
	printf '[General]\n__userfile__=true\n\n[Mouse] ; pointer\ndelay=1\n' |
		"${as_user[@]}" tee "$conf" >/dev/null
}
held() { qt read "$conf" "Keyboard/$1"; }
leftover() { (cd "${conf%/*}" && ls -A | grep -vx session.conf); }

# 1. Many separate QSettings saves while many typra runs edit the same
# file: every save kept, [Keyboard] holding a preset, typra silent.
fresh
saves=300 runs=80
qt save "$conf" "$saves" &
writer=$!
noisy=0
for i in $(seq "$runs"); do
	arg=5
	[ $((i % 2)) = 0 ] && arg=1
	err=$(typra_as "$arg" 2>&1 >/dev/null)
	[ -z "$err" ] || noisy=$((noisy + 1))
done
wait "$writer" || fail race_writer: "qtwriter's saves failed"
kept=$(sed -n 's/^k\([0-9]*\)=\1$/\1/p' "$conf" | sort -u | wc -l)
if [ "$kept" = "$saves" ] && [ "$noisy" = 0 ]; then
	pass "race: $saves saves kept beside $runs runs"
else
	fail race: "$((saves - kept)) of $saves saves lost, $noisy runs said something"
fi
interval=$(held interval)
[ "$(held delay)" = 500 ] && { [ "$interval" = 33 ] || [ "$interval" = 500 ]; } &&
	[ "$(qt read "$conf" Mouse/delay)" = 1 ] && pass race_preset ||
	fail race_preset: "Qt reads delay $(held delay), interval $interval: $(cat "$conf")"
[ -z "$(leftover)" ] && pass race_clean || fail race_clean: "left: $(leftover)"

# 2. A live lock (qtwriter holds it): session.conf byte-identical, one
# line naming the holder, within the run's bound.
live_lock "$conf" "; $later"

# 3. A stale lock (its holder ended without releasing it): taken over,
# the file edited, no lock left.
fresh
qt crash "$conf" >/dev/null
[ -e "$conf.lock" ] || fail stale_lock: "qtwriter left no lock"
err=$(typra_as 5 2>&1 >/dev/null)
[ -z "$err" ] && [ "$(held delay)" = 500 ] && [ "$(held interval)" = 33 ] && [ -z "$(leftover)" ] &&
	pass stale_lock || fail stale_lock: "stderr '$err', Qt reads delay $(held delay), left: $(leftover)"

# 4. Root with another user's HOME: a link of hers to root's file is not
# followed; her own 0600 file stays hers.
if [ "$(id -u)" = 0 ]; then
	alice=$work/alice
	mkdir -p "$alice/.config/lxqt"
	chown -R 65534:65534 "$alice"
	printf '[Keyboard]\ndelay=1\n' >"$work/rootfile"
	chmod 644 "$work/rootfile"
	cp -p "$work/rootfile" "$work/rootfile.before"
	ln -s "$work/rootfile" "$alice/.config/lxqt/session.conf"
	chown -h 65534:65534 "$alice/.config/lxqt/session.conf"
	err=$(typra_as HOME="$alice" 5 2>&1 >/dev/null)
	want="$lead ($alice/.config/lxqt/session.conf: a symbolic link to another user's file, not followed; $later)"
	[ "$err" = "$want" ] && cmp -s "$work/rootfile" "$work/rootfile.before" &&
		[ "$(stat -c '%u %a' "$work/rootfile")" = "0 644" ] && pass root_link_not_followed ||
		fail root_link_not_followed: "stderr '$err' (want '$want'), root's file: $(cat "$work/rootfile")"
	rm "$alice/.config/lxqt/session.conf"
	printf '[Keyboard]\ndelay=1\n' >"$alice/.config/lxqt/session.conf"
	chown 65534:65534 "$alice/.config/lxqt/session.conf"
	chmod 600 "$alice/.config/lxqt/session.conf"
	err=$(typra_as HOME="$alice" 5 2>&1 >/dev/null)
	got=$(stat -c '%u:%g %a' "$alice/.config/lxqt/session.conf")
	[ -z "$err" ] && [ "$got" = "65534:65534 600" ] &&
		grep -qx 'delay=500' "$alice/.config/lxqt/session.conf" &&
		[ -z "$(cd "$alice/.config/lxqt" && ls -A | grep -vx session.conf)" ] && pass root_keeps_her_file ||
		fail root_keeps_her_file: "stderr '$err', the file is $got: $(cat "$alice/.config/lxqt/session.conf")"
fi

results lxqt-lock
