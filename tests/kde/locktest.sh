#!/bin/bash
# KDE's kcminputrc shared with KConfig's and Qt's own writers: the real
# typra beside kwriteconfig (KConfig itself) and qtwriter (Qt 5's
# QLockFile), as nobody when root, with a session bus of the test's own.
# Usage: locktest.sh TYPRA QTWRITER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
typra=$1 qtwriter=${2:-}

. "$here/../lib.sh"

[ -n "$qtwriter" ] && [ -x "$qtwriter" ] || unavailable "qtwriter was not built (qtbase5-dev)"
writer=$(command -v kwriteconfig6 || command -v kwriteconfig5) ||
	unavailable "kwriteconfig6 or kwriteconfig5 is not installed (libkf6config-bin, libkf5config-bin)"
reader=$(command -v kreadconfig6 || command -v kreadconfig5) ||
	unavailable "kreadconfig6 or kreadconfig5 is not installed"
command -v dbus-daemon >/dev/null || unavailable "dbus-daemon is not installed"

workspace
chmod 755 "$work"
mkdir -m 755 "$work/bin"
cp "$typra" "$qtwriter" "$work/bin/"
chmod 755 "$work"/bin/*
mkdir -m 700 "$work/home" "$work/run"
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/home" "$work/run"
rc=$work/home/.config/kcminputrc
lead="typra: keyboard repeat not changed: KDE Plasma"
# No system kcminputrc of this machine's.
user=("${as_user[@]}" env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_CONFIG_DIRS="$work/none"
	DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus")

"${user[@]}" dbus-daemon --session --nofork --address="unix:path=$work/run/bus" \
	>/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/run/bus" ] && break; sleep 0.05; done
[ -S "$work/run/bus" ] || unavailable "dbus-daemon did not start"


# From a shell of the session: no X server, no terminal (no console).
typra_as() { "${user[@]}" XDG_CURRENT_DESKTOP=KDE setsid -w "$work/bin/typra" "$@"; }
qt() { "${user[@]}" "$work/bin/qtwriter" "$@"; }
kread() { "${user[@]}" "$reader" --file "$rc" --group "$1" --key "$2"; }
fresh() {
	rm -rf "$work/home/.config"
	"${user[@]}" mkdir -p "${rc%/*}"
	printf '[Keyboard]\nNumLock=0\nRepeatDelay=300\n\n[Mouse]\nX=1\n' |
		"${user[@]}" tee "$rc" >/dev/null
}
leftover() { (cd "${rc%/*}" && ls -A | grep -vx kcminputrc); }

# 1. kwriteconfig's writes of another group while typra runs change the
# same file: every write kept, [Keyboard] a preset, typra silent.
fresh
writes=60 runs=40
(for i in $(seq "$writes"); do
	"${user[@]}" "$writer" --file "$rc" --group Writer --key "k$i" "$i" || exit 1
done) &
writing=$!
noisy=0
for i in $(seq "$runs"); do
	arg=5
	[ $((i % 2)) = 0 ] && arg=1
	err=$(typra_as "$arg" 2>&1 >/dev/null)
	[ -z "$err" ] || { noisy=$((noisy + 1)); echo "run $i: $err"; }
done
wait "$writing" || fail race_writer: "kwriteconfig failed"
kept=0
for i in $(seq "$writes"); do [ "$(kread Writer "k$i")" = "$i" ] && kept=$((kept + 1)); done
if [ "$kept" = "$writes" ] && [ "$noisy" = 0 ]; then
	pass "race: $writes writes kept beside $runs runs"
else
	fail race: "$((writes - kept)) of $writes writes lost, $noisy runs said something"
fi
rate=$(kread Keyboard RepeatRate)
[ "$(kread Keyboard RepeatDelay)" = 500 ] && [ "$(kread Keyboard KeyRepeat)" = repeat ] &&
	{ [ "$rate" = 30 ] || [ "$rate" = 2 ]; } && [ "$(kread Mouse X)" = 1 ] &&
	[ "$(kread Keyboard NumLock)" = 0 ] && pass race_preset ||
	fail race_preset: "KConfig reads delay $(kread Keyboard RepeatDelay), rate $rate: $(cat "$rc")"
[ -z "$(leftover)" ] && pass race_clean || fail race_clean: "left: $(leftover)"

# 2. A live lock (qtwriter holds kcminputrc.lock as KConfig does):
# kcminputrc byte-identical, one line naming the holder, within the bound.
live_lock "$rc"

# 3. A stale lock (its holder ended without releasing it): taken over, the
# file edited as KConfig reads it, no lock left.
fresh
qt crash "$rc" >/dev/null
[ -e "$rc.lock" ] || fail stale_lock: "qtwriter left no lock"
err=$(typra_as 5 2>&1 >/dev/null)
[ -z "$err" ] && [ "$(kread Keyboard RepeatRate)" = 30 ] &&
	[ "$(kread Keyboard RepeatDelay)" = 500 ] && [ -z "$(leftover)" ] && pass stale_lock ||
	fail stale_lock: "stderr '$err', KConfig reads rate $(kread Keyboard RepeatRate), left: $(leftover)"

results kde-lock
