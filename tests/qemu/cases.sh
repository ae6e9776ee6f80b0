# Runs typra on a real kernel and reads back what the keyboards hold: the
# cases of one guest ($guest, with $keyboards keyboards), in tables; the AT
# guest runs the argument cases (tests/cases.txt) too.
# Each case starts from a setting of its own (the AT keyboard's table values).
. /lib.sh
user=1000

# The drivers probe after boot, a USB keyboard a second or more later:
# wait for every keyboard, or a late one arrives at 250/33 mid-case.
i=0
until [ "$(kbdrep devices | wc -l)" -ge "$keyboards" ]; do
	i=$((i + 1))
	[ $i -gt 150 ] && { echo "qemu $guest: only $(kbdrep devices | wc -l) of $keyboards keyboards came up"; exit 1; }
	sleep 0.1
done
last=$(kbdrep devices | tail -1)

cp /typra /t/typra-cap
chmod 755 /t/typra-cap
if kbdrep setcap /t/typra-cap; then cap_by=file; else cap_by=ambient; fi
[ $guest = at ] && echo "capability for the user: $cap_by"

# What the kernel holds: its KDKBDREP reply (the keyboard registered last)
# and, in brackets, each keyboard's own values. The AT driver rounds to its
# table in a work item: give it a moment to get there.
held() {
	echo "$(kbdrep get) [$(kbdrep keyboards)]"
}
settle() {
	i=0
	while [ "$(held)" != "$1" ] && [ $i -lt 20 ]; do
		sleep 0.05
		i=$((i + 1))
	done
}

# The diagnostic's start; each case gives the console's detail.
not="typra: keyboard repeat not changed: console"
no_tty="/dev/tty: no controlling terminal"
denied="/dev/tty0: permission denied; /dev/console: permission denied"

# What sudo leaves of a user's environment (no WAYLAND_DISPLAY, no bus).
sudo_env="env -i PATH=/bin HOME=/root TERM=linux SUDO_UID=$user SUDO_GID=$user SUDO_USER=user"
# The line when the console in front is a graphical session's.
graphical="typra: keyboard repeat not changed: the graphical session on tty1 (that console is in graphics mode: its compositor or X server repeats keys itself; run typra in that session, without sudo); changed: console"

# t NAME kernel START HOW WANTOUTPUT WANTHELD WANTDETAIL ARGS...: WANTDETAIL
# is the console's detail, - for no line, or a whole line of its own.
kernel() {
	start=$1 how=$2 want_out=$3 want_rep=$4 want_detail=$5
	shift 5
	kbdrep set ${start%/*} ${start#*/} >/dev/null
	settle "$(held | sed "s#[0-9]*/[0-9]*#$start#g")"
	case $how in
	root) /typra "$@" >/out 2>/err ;;
	sudo) $sudo_env /typra "$@" >/out 2>/err ;;
	sudo_graphics)
		kbdrep mode graphics
		$sudo_env /typra "$@" >/out 2>/err
		rc=$?
		kbdrep mode text
		(exit $rc) ;;
	root_no_cap) kbdrep as 0 -n /typra "$@" >/out 2>/err ;;
	user) kbdrep as $user /typra "$@" >/out 2>/err ;;
	uservt) kbdrep as $user -t /dev/tty2 /typra "$@" >/out 2>/err ;;
	capvt | capnovt)
		tty=
		[ $how = capvt ] && tty="-t /dev/tty3"
		if [ $cap_by = file ]; then
			kbdrep as $user $tty /t/typra-cap "$@" >/out 2>/err
		else
			kbdrep as $user $tty -a /typra "$@" >/out 2>/err
		fi ;;
	grabbed)
		kbdrep grab "$last" >/t/grab &
		grabber=$!
		until [ -s /t/grab ]; do sleep 0.02; done
		/typra "$@" >/out 2>/err
		rc=$?
		kill $grabber
		wait $grabber 2>/dev/null
		rm -f /t/grab
		(exit $rc) ;;
	esac
	rc=$?
	settle "$want_rep"
	got=$(held)
	out=$(cat /out; echo .)
	out=${out%.}
	err=$(cat /err; echo .)
	err=${err%.}
	case $want_detail in
	-) want_err= ;;
	"typra: "*) want_err="$want_detail
" ;;
	*) want_err="$not ($want_detail)
" ;;
	esac
	[ "$out" = "$want_out" ] && [ $rc = 0 ] && [ "$got" = "$want_rep" ] && [ "$err" = "$want_err" ] && return
	why="out [$out] status $rc held $got (wanted $want_rep) stderr [$err] (wanted [$want_err])"
	return 1
}

# t NAME repeats ARG HOLD LOW HIGH: holds a key from the host for HOLD ms
# and times the repeats typra set; bounds in microseconds for the period,
# and for the first repeat 500 ms within 10%.
repeats() {
	arg=$1 hold=$2 low=$3 high=$4
	kbdrep set 250 33 >/dev/null  # a keyboard's start
	/typra $arg >/dev/null 2>/err
	set -- $(kbdrep time "$last" $hold)
	if [ $# != 3 ]; then
		why="$* (stderr [$(cat /err)])"
		return 1
	fi
	note=$(printf "first repeat %d.%d ms, then every %d.%d ms: %d.%02d a second (%d repeats)" \
		$(($1 / 1000)) $(($1 / 100 % 10)) $(($2 / 1000)) $(($2 / 100 % 10)) \
		$((100000000 / $2 / 100)) $((100000000 / $2 % 100)) $3)
	[ $1 -ge 450000 ] && [ $1 -le 550000 ] && [ $2 -ge $low ] && [ $2 -le $high ] && [ ! -s /err ] && return
	why="$note; stderr [$(cat /err)]"
	return 1
}

# The argument cases as root, each from the next of these starts.
starts="250/100 750/200 1000/67 250/250 1000/250 250/67 750/125 1000/400 250/303 750/83 1000/133"
arg_case() {
	name=$1 preset=$2
	shift 2
	start=${starts%% *}
	starts="${starts#* } $start"
	case $preset in
	usage) t "$name" kernel $start root "$usage" "$start [$start]" - "$@" ;;
	slow) t "$name" kernel $start root "$slow" "500/500 [500/500]" - "$@" ;;
	fast) t "$name" kernel $start root "$fast" "500/33 [500/33]" - "$@" ;;
	esac
}

case $guest in
at)
	cases arg_case
	t user_off_console kernel 250/200 user "$fast" "250/200 [250/200]" \
		"$no_tty; $denied; run typra as root, or from a virtual console with the executable granted cap_sys_tty_config (setcap)" 5
	t user_on_vt kernel 1000/250 uservt "$slow" "1000/250 [1000/250]" \
		"/dev/tty: permission denied; $denied; run typra as root, or grant the executable cap_sys_tty_config with setcap" 1
	t user_cap_vt kernel 750/200 capvt "$fast" "500/33 [500/33]" - 5
	t user_cap_vt_slow kernel 250/67 capvt "$slow" "500/500 [500/500]" - 2
	t user_cap_no_vt kernel 750/200 capnovt "$fast" "750/200 [750/200]" \
		"$no_tty; $denied; its cap_sys_tty_config works only from a virtual console: run typra on one, or as root" 5
	t root_no_cap kernel 1000/250 root_no_cap "$fast" "1000/250 [1000/250]" \
		"$no_tty; /dev/tty0: permission denied; /dev/console: not a virtual console; root here lacks cap_sys_tty_config (a container?): run typra where root holds it" 5
	t grabbed kernel 250/100 grabbed "$fast" "250/100 [250/100]" \
		"$no_tty; /dev/tty0: keyboard kept its setting (another program holds it); run typra again once that program lets go" 5
	t user_usage kernel 750/100 uservt "$usage" "750/100 [750/100]" - 0
	# sudo in a graphical session's terminal: the kernel's repeat set, and
	# the line says the session in front was not; on a text console, silent.
	t sudo_graphics kernel 250/100 sudo_graphics "$fast" "500/33 [500/33]" "$graphical" 5
	t sudo_graphics_slow kernel 750/200 sudo_graphics "$slow" "500/500 [500/500]" "$graphical" 1
	t sudo_graphics_usage kernel 750/200 sudo_graphics "$usage" "750/200 [750/200]" - 0
	t sudo_text kernel 1000/250 sudo "$fast" "500/33 [500/33]" - 5
	;;
atusb)
	# The reply carries the USB keyboard's values, registered last: what
	# typra asked for on this 250 Hz kernel. The AT keyboard rounds that up
	# to its table.
	t fast kernel 750/200 root "$fast" "484/28 [500/33 484/28]" - 5
	t slow kernel 250/100 root "$slow" "484/500 [500/500 484/500]" - 1
	t user_cap_vt kernel 1000/67 capvt "$fast" "484/28 [500/33 484/28]" - 5
	t grabbed_usb kernel 250/100 grabbed "$fast" "250/100 [500/33 250/100]" \
		"$no_tty; /dev/tty0: keyboard kept its setting (another program holds it); run typra again once that program lets go" 5
	;;
usb)
	t fast kernel 750/200 root "$fast" "484/28 [484/28]" - 5
	t slow kernel 250/100 root "$slow" "484/500 [484/500]" - 1
	# 30.0 and 2.0 a second within 5%.
	t fast_rate repeats 5 2500 31746 35088
	t slow_rate repeats 1 3000 476190 526316
	;;
none)
	t no_keyboard kernel 0/0 root "$fast" "0/0 []" \
		"$no_tty; /dev/tty0: no keyboard; connect a keyboard, then run typra again" 5
	t no_keyboard_usage kernel 0/0 root "$usage" "0/0 []" - 0
	;;
esac

results "qemu $guest"
