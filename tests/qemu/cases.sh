# Runs typra on a real kernel and reads back what the console applied.
# Each case starts from a setting of its own (the AT keyboard's table values).
usage="typra 1 = slow,  typra 5 = fast "
slow="turtling...."
fast="flooring it"
user=1000

# The keyboard driver probes after boot: wait for it.
i=0
until kbdrep get 2>/dev/null | grep -qv '^0/'; do
	i=$((i + 1))
	[ $i -gt 100 ] && { echo "qemu: no keyboard came up"; exit 1; }
	sleep 0.1
done

cp /typra /t/typra-cap
chmod 755 /t/typra-cap
if kbdrep setcap /t/typra-cap; then capby=file; else capby=ambient; fi
echo "capability for the user: $capby"

passed=0 failed=0
# name start how want-output want-setting want-diagnostic(yes/no) args...
t() {
	name=$1 start=$2 how=$3 wantout=$4 wantrep=$5 wantdiag=$6
	shift 6
	kbdrep set ${start%/*} ${start#*/} >/dev/null
	case $how in
	root) /typra "$@" >/out 2>/err ;;
	user) kbdrep as $user /typra "$@" >/out 2>/err ;;
	uservt) kbdrep as $user -t /dev/tty2 /typra "$@" >/out 2>/err ;;
	capvt)
		if [ $capby = file ]; then
			kbdrep as $user -t /dev/tty3 /t/typra-cap "$@" >/out 2>/err
		else
			kbdrep as $user -t /dev/tty3 -a /typra "$@" >/out 2>/err
		fi ;;
	esac
	rc=$?
	got=$(kbdrep get)
	out=$(cat /out; echo .)
	out=${out%.}
	diag=no
	grep -q "keyboard repeat not changed" /err && diag=yes
	if [ "$out" = "$wantout" ] && [ $rc = 0 ] && [ "$got" = "$wantrep" ] && [ $diag = $wantdiag ] &&
		{ [ $diag = yes ] || [ ! -s /err ]; } && [ $(wc -l </err) -le 1 ]; then
		passed=$((passed + 1))
		echo "ok $name"
	else
		failed=$((failed + 1))
		echo "FAIL $name: out [$out] status $rc setting $got (wanted $wantrep) stderr [$(cat /err)]"
	fi
}

t slow 250/100 root "$slow" 500/500 no 1
t fast 750/200 root "$fast" 500/33 no 5
t slowthree 1000/67 root "$slow" 500/500 no 3
t fastlarge 250/250 root "$fast" 500/33 no 32767
t noargument 1000/250 root "$usage" 1000/250 no
t zero 250/67 root "$usage" 250/67 no 0
t two16 750/125 root "$usage" 750/125 no 65536
t negative 1000/400 root "$usage" 1000/400 no -1
t two15 250/303 root "$usage" 250/303 no 32768
t firstonlyslow 750/83 root "$slow" 500/500 no 1 5
t firstonlyusage 1000/133 root "$usage" 1000/133 no 0 5
t useroffconsole 250/200 user "$fast" 250/200 yes 5
t useronvt 1000/250 uservt "$slow" 1000/250 yes 1
t usercapvt 750/200 capvt "$fast" 500/33 no 5
t usercapvtslow 250/67 capvt "$slow" 500/500 no 2
t userusage 750/100 uservt "$usage" 750/100 no 0

echo "qemu: $passed passed, $failed failed"
