#!/bin/bash
# The real typra in an X11 session: an Xvfb of the test's own (its own
# display number and cookie), read back on every keyboard of its core
# keyboard with xkbrep; and the ways a session can fail, with broken
# servers from fakex.
# Usage: x11test.sh TYPRA FAKEX XKBREP
set -uo pipefail
typra=$1 fakex=$2 xkbrep=$3

. "$(dirname "$0")/../../../tests/lib.sh"

command -v Xvfb >/dev/null || unavailable "Xvfb is not installed (xvfb)"
command -v xauth >/dev/null || unavailable "xauth is not installed"
[ -n "$xkbrep" ] && [ -x "$xkbrep" ] || unavailable "xkbrep was not built (libxcb-xinput-dev)"

workspace
chmod 755 "$work"
cp "$typra" "$work/typra"  # a copy holds no file capability
chmod 755 "$work/typra"

touch "$work"/{server,client,wrong,untrusted}.auth
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$work/server.auth" add :0 . "$cookie" 2>/dev/null
# On TCP too (only the cookie lets a client in).
Xvfb -displayfd 3 -noreset -listen tcp -auth "$work/server.auth" 3>"$work/displayfd" \
	>"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
	grep -q '^[0-9]' "$work/displayfd" 2>/dev/null && break
	sleep 0.1
done
n=$(head -1 "$work/displayfd" 2>/dev/null)
[ -n "$n" ] || { cat "$work/xvfb.log" >&2; unavailable "Xvfb did not start"; }
display=:$n
export XAUTHORITY=$work/client.auth DISPLAY=$display
xauth -q add "$display" . "$cookie"
xauth -q -f "$work/wrong.auth" add "$display" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
xauth -q -f "$work/untrusted.auth" generate "$display" . untrusted timeout 600 ||
	unavailable "xauth can't make an untrusted cookie"
chmod 644 "$work"/*.auth

# The repeat of every keyboard on the core keyboard: one line each.
state() {
	"$xkbrep" get | awk '{ print $1, $2, $3 }' | sort -u | tr '\n' ';'
}
start() {  # DELAY INTERVAL on|off
	"$xkbrep" set "$@" && [ "$(state)" = "$1 $2 $3;" ] || fail "setup: can't set $*"
}

# runs NAME STDOUT STDERR STATE ENV... -- ARGS...  (STDERR - is not checked, STATE "" neither)
runs() {
	local name=$1 out=$2 err=$3 want=$4
	shift 4
	local env=()
	while [ "$1" != -- ]; do env+=("$1"); shift; done
	shift
	env -i "${env[@]}" "${as_user[@]}" "$work/typra" "$@" >"$work/out" 2>"$work/err"
	local status=$?
	local got_out got_err
	got_out=$(cat "$work/out"; echo x)
	got_err=$(cat "$work/err"; echo x)
	if [ "$status" != 0 ]; then
		fail "$name: exit status $status"
	elif [ "$got_out" != "${out}x" ]; then
		fail "$name: stdout '${got_out%x}', want '$out'"
	elif [ "$err" != - ] && [ "$got_err" != "${err}x" ]; then
		fail "$name: stderr '${got_err%x}', want '$err'"
	elif [ -n "$want" ] && [ "$(state)" != "$want" ]; then
		fail "$name: keyboards hold '$(state)', want '$want'"
	else
		pass "$name"
	fi
}

# Every keyboard on the core keyboard: Xvfb's master and its XTEST slave.
[ "$("$xkbrep" get | wc -l)" -ge 2 ] || fail "keyboards: xkbrep found $("$xkbrep" get | wc -l) keyboards"

session=("DISPLAY=$display" "XAUTHORITY=$XAUTHORITY")
# start setting | name | arguments | stdout | what every keyboard then holds
while IFS='|' read -r from name args out want; do
	for field in from name args out want; do read -r "${field?}" <<<"${!field}"; done
	[ -n "$name" ] || continue
	# shellcheck disable=SC2086
	start $from
	# shellcheck disable=SC2086
	runs "$name" "${!out}" "" "$want" "${session[@]}" -- $args
done <<'EOF'
500 33 on    | slow            | 1     | slow  | 500 500 on;
500 500 on   | fast            | 5     | fast  | 500 33 on;
660 40 off   | fastfromoff     | 9     | fast  | 500 33 on;
250 100 off  | slowfromoff     | 3     | slow  | 500 500 on;
300 20 off   | usagenoargs     |       | usage | 300 20 off;
300 20 on    | usagezero       | 0     | usage | 300 20 on;
400 60 off   | usagenodigits   | abc   | usage | 400 60 off;
500 33 on    | firstonlyslow   | 1 5   | slow  | 500 500 on;
500 500 on   | first_only_fast   | 5 1   | fast  | 500 33 on;
500 33 on    | low16bits       | 65537 | slow  | 500 500 on;
EOF

# Over TCP, as ssh -X gives it: the cookie is stored for HOSTNAME/unix:N (as
# xauth keeps the one for :N), which a loopback connection uses.
for name in 127.0.0.1:$n localhost:$n.0; do
	start 300 20 off
	runs "tcp$name" "$fast" "" "500 33 on;" "DISPLAY=$name" "XAUTHORITY=$XAUTHORITY" -- 5
done

# Closed standard descriptors: the X socket lands on none of them, so the
# setting is made and nothing is written into the connection.
start 300 20 off
env -i "${session[@]}" "${as_user[@]}" "$work/typra" 5 >"$work/out" 2>&-
status=$?
[ "$status" = 0 ] && [ "$(cat "$work/out")" = "$fast" ] && [ "$(state)" = "500 33 on;" ] &&
	pass stderr_closed || fail "stderr_closed: status $status, '$(cat "$work/out")', '$(state)'"
start 300 20 off
env -i "${session[@]}" "${as_user[@]}" "$work/typra" 5 <&- >&- 2>"$work/err"
status=$?
[ "$status" = 0 ] && [ ! -s "$work/err" ] && [ "$(state)" = "500 33 on;" ] &&
	pass in_out_closed || fail "in_out_closed: status $status, '$(cat "$work/err")', '$(state)'"

# Failures: stdout and the exit status stay as ever, one line says why,
# and the server's keyboards keep what they held.
start 300 20 off
kept="300 20 off;"
line="typra: keyboard repeat not changed: X11"
runs wrongcookie "$fast" "$line (the X server refused the connection (authorization): Invalid MIT-MAGIC-COOKIE-1 key (DISPLAY=$display); check XAUTHORITY and its cookie for this display)
" "$kept" "DISPLAY=$display" "XAUTHORITY=$work/wrong.auth" -- 5
runs nocookie "$fast" "$line (the X server refused the connection (authorization): Authorization required, but no authorization protocol specified (DISPLAY=$display); check XAUTHORITY and its cookie for this display)
" "$kept" "DISPLAY=$display" "XAUTHORITY=$work/none.auth" -- 5
runs untrustedcookie "$fast" "$line (the X server offers no XKB to typra (an untrusted cookie, as ssh -X gives, hides it) (DISPLAY=$display); connect with a trusted cookie (ssh -Y))
" "$kept" "DISPLAY=$display" "XAUTHORITY=$work/untrusted.auth" -- 5
runs unparsable "$slow" "$line (DISPLAY names no X display (DISPLAY=$n); set it as host:number, e.g. :0)
" "$kept" "DISPLAY=$n" -- 1
# Under Wayland, X11 is left to the compositor (the console answers for itself).
runs wayland "$fast" - "" "${session[@]}" "WAYLAND_DISPLAY=typra-test-none" -- 5
[ "$(state)" = "$kept" ] && pass wayland_leaves_x11 || fail "wayland_leaves_x11: keyboards hold '$(state)'"

# A display number nothing listens on, neither abstract nor in /tmp/.X11-unix.
free=5999
while grep -q "/tmp/.X11-unix/X$free\$" /proc/net/unix || [ -e "/tmp/.X11-unix/X$free" ]; do
	free=$((free - 1))
done
runs noserver "$fast" "$line (no X server at DISPLAY=:$free (/tmp/.X11-unix/X$free: No such file or directory); start one or fix DISPLAY)
" "" "DISPLAY=:$free" -- 5

# XAUTHORITY that is no regular file is never opened (no wait for a FIFO's
# writer, no endless device); a symbolic link is followed to a regular file.
mkfifo -m 644 "$work/fifo"
ln -s client.auth "$work/link"
ln -s fifo "$work/linkfifo"
{ cat "$XAUTHORITY"; head -c 1100000 /dev/zero; } >"$work/huge"
chmod 644 "$work/huge"
refused="the X server refused the connection (authorization): Authorization required, but no authorization protocol specified (DISPLAY=$display)"
# XAUTHORITY | what typra says after the refusal ("-": the setting is made)
while IFS='|' read -r file remedy; do
	for field in file remedy; do read -r "${field?}" <<<"${!field}"; done
	[ -n "$file" ] || continue
	file=${file//@/$work}
	err="$line ($refused; ${remedy//@/$file})
"
	want=$kept
	[ "$remedy" != - ] || { err="" want="500 33 on;"; }
	start 300 20 off
	begin=$(date +%s%N)
	runs "xauthority$file" "$fast" "$err" "$want" "DISPLAY=$display" "XAUTHORITY=$file" -- 5
	ms=$((($(date +%s%N) - begin) / 1000000))
	[ "$ms" -lt 1000 ] && pass "xauthority${file}bounded" || fail "xauthority${file}bounded: took $ms ms"
done <<'EOF'
/dev/zero    | typra read no cookie from @: not a regular file (a FIFO or device?), not read
/dev/urandom | typra read no cookie from @: not a regular file (a FIFO or device?), not read
@/fifo       | typra read no cookie from @: not a regular file (a FIFO or device?), not read
@/linkfifo   | typra read no cookie from @: not a regular file (a FIFO or device?), not read
@/huge       | typra read no cookie from @: larger than typra reads
@/link       | -
EOF

# DISPLAY set but empty is no X11 session: typra says what it says without one.
start 300 20 off
env -i "${as_user[@]}" "$work/typra" 5 >/dev/null 2>"$work/unset"
runs emptydisplay "$fast" "$(cat "$work/unset")
" "$kept" "DISPLAY=" -- 5
grep -q X11 "$work/unset" && fail "empty_display_no_x11: $(cat "$work/unset")" || pass empty_display_no_x11

# A Wayland compositor listening on the X socket means Xwayland behind it:
# fakex under the name sway answers like a good server, and is left alone.
cp "$fakex" "$work/sway"
"$work/sway" kept >"$work/fake.sway" &
pids+=($!)
for _ in $(seq 50); do
	[ -s "$work/fake.sway" ] && break
	sleep 0.1
done
d=:$(cat "$work/fake.sway")
runs swaylistens "$fast" "$line (the X server is Xwayland, whose repeat its Wayland compositor sets (DISPLAY=$d); set it there, from inside the Wayland session)
" "" "DISPLAY=$d" -- 5

# A real Xwayland, rootful on a headless sway of the test's own, reached
# with DISPLAY alone (as under sudo inside a Wayland session).
command -v Xwayland >/dev/null || unavailable "Xwayland is not installed (xwayland)"
command -v sway >/dev/null || unavailable "sway is not installed"
mkdir -m 700 "$work/run" "$work/home"
[ ${#as_user[@]} = 0 ] || chown 65534:65534 "$work/run" "$work/home"
echo "xwayland disable" >"$work/sway.config"
chmod 644 "$work/sway.config"
user=("${as_user[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin)
"${user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
	sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
	wl=$(ls "$work/run" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1)
	[ -n "$wl" ] && break
	sleep 0.1
done
[ -n "$wl" ] || { tail -5 "$work/sway.log" >&2; unavailable "sway did not start"; }
"${user[@]}" WAYLAND_DISPLAY="$wl" Xwayland -displayfd 3 -noreset 3>"$work/xwayland.fd" \
	>"$work/xwayland.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
	grep -q '^[0-9]' "$work/xwayland.fd" 2>/dev/null && break
	sleep 0.1
done
xw=$(head -1 "$work/xwayland.fd" 2>/dev/null)
[ -n "$xw" ] || { tail -5 "$work/xwayland.log" >&2; unavailable "Xwayland did not start"; }
runs xwayland "$fast" "$line (the X server is Xwayland, whose repeat its Wayland compositor sets (DISPLAY=:$xw); set it there, from inside the Wayland session)
" "" "DISPLAY=:$xw" -- 5

# Broken servers (fakex), each on a display of its own: the one line each
# gives, and how long the whole run takes, in ms (a stuck one holds typra for
# its 1.5 s bound, not less: a slip between ms and us shows).
late="did not answer within 1.5 s; see whether it is stopped or busy"
closed="closed the connection during the request (DISPLAY=@); see whether it still runs"
garbled="sent what typra can't read as X11 (DISPLAY=@); see whether it is a working X server"
small="(DISPLAY=@); see whether it is a working X server"
# mode | what typra says after "the X server " (@ is DISPLAY; a leading (
# puts DISPLAY first) | least ms | most ms
while IFS='|' read -r mode err least most; do
	for field in mode err least most; do read -r "${field?}" <<<"${!field}"; done
	[ -n "$mode" ] || continue
	"$fakex" "$mode" >"$work/fake.$mode" &
	pids+=($!)
	for _ in $(seq 50); do
		[ -s "$work/fake.$mode" ] && break
		sleep 0.1
	done
	d=:$(cat "$work/fake.$mode")
	[ "$d" != : ] || { fail "fake$mode: fakex did not start"; continue; }
	err=${err//@/$d}
	[ "${err#(}" = "$err" ] || err="(DISPLAY=$d) ${err#(}"
	begin=$(date +%s%N)
	runs "fake$mode" "$fast" "$line (the X server $err)
" "" "DISPLAY=$d" -- 5
	ms=$((($(date +%s%N) - begin) / 1000000))
	[ "$ms" -ge "$least" ] && [ "$ms" -lt "$most" ] && pass "fake${mode}bounded" ||
		fail "fake${mode}bounded: took $ms ms, want $least to $most"
done <<EOF
silent   | ($late                                                       | 1400 | 4000
stall    | ($late                                                       | 1400 | 4000
mute     | ($late                                                       | 1400 | 4000
events   | ($late                                                       | 1400 | 4000
refuse   | closed the connection during setup (DISPLAY=@); see whether it still runs | 0 | 1000
garbage  | $garbled                                                     | 0    | 1000
noise    | $garbled                                                     | 0    | 1000
tiny     | takes requests of at most 16 bytes, and typra's take 100 $small | 0   | 1000
small    | takes requests of at most 96 bytes, and typra's take 100 $small | 0   | 1000
xwayland | is Xwayland, whose repeat its Wayland compositor sets (DISPLAY=@); set it there, from inside the Wayland session | 0 | 1000
die      | $closed                                                      | 0    | 1000
cut      | $closed                                                      | 0    | 1000
kept     | kept delay 660 ms, interval 40 ms, repeat on; try again, or see whether another program resets it | 0 | 1000
EOF

results x11
