#!/bin/sh
# A stand-in for kwriteconfig6 and kwriteconfig5: does what $STUB says, then
# (for most) runs the real one, $REAL.
case " $* " in *" --delete "*) deleting=1 ;; *) deleting= ;; esac
case " $* " in *" RepeatRate "*) rate=1 ;; *) rate= ;; esac
case $STUB in
pass) ;;
chatty)
	printf 'kwriteconfig says\n\033[2J on stdout\n'
	printf 'and\nmore on stderr\n' >&2
	;;
hang)
	echo $$ >>"$HUNG"
	exec sleep 60
	;;
failrate) [ -n "$rate" ] && [ -z "$deleting" ] && exit 3 ;;
signalrate) [ -n "$rate" ] && [ -z "$deleting" ] && kill -"$SIG" "$PPID" ;;
nothing) exit 0 ;;
esac
exec "$REAL" "$@"
