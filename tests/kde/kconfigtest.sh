#!/bin/bash
# Each of KConfig's rules, with kreadconfig (KF6's, else KF5's) as the real
# reader: typra reads each file as it does, and after typra's edit it reads
# the three keys typra set and every other key as before.
# Usage: kconfigtest.sh KCONFIGTOOL
set -uo pipefail
tool=$1
. "$(dirname "$0")/../lib.sh"
reader=$(command -v kreadconfig6 || command -v kreadconfig5) ||
	unavailable "kreadconfig6 or kreadconfig5 is not installed (libkf6config-bin, libkf5config-bin)"
workspace
# Its locale is C: a key[de] is another locale's.
export LC_ALL=C.UTF-8 XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/none
fails=0

# kread FILE GROUP KEY: what KConfig reads.
kread() { "$reader" --file "$1" --group "$2" --key "$3" 2>/dev/null; }

# NAME | the file (printf's escapes) | what the edit gives: ok or immutable
cases=(
	'plain|[Keyboard]\nRepeatDelay=300\nRepeatRate=40\nNumLock=0\n|ok'
	'nofile||ok'
	'othergroups|[Mouse]\nRepeatRate=1\n[Keyboard][Sub]\nRepeatRate=2\n|ok'
	'spaces| [Keyboard] junk\n RepeatRate = 40 \t\nNumLock =1\n|ok'
	'crlf|[Keyboard]\r\nRepeatRate=40\r\nNumLock=0\r\n|ok'
	'noending|[Keyboard]\nNumLock=0|ok'
	'comments|# [Keyboard]\n[Keyboard]\n#RepeatRate=1\n;RepeatRate=2\nNumLock=0\n|ok'
	'escapedgroup|[Keyb\\x6fard]\nRepeatRate=40\n|ok'
	'escapedkey|[Keyboard]\nRepeat\\x52ate=40\nRepeatDelay=\\s3\\x300\n|ok'
	# An unknown escape (\\q) reads as KF5 and KF6 each read it; typra
	# reads KF6's way, and a value with a backslash is never what it wrote.
	'escapedvalue|[Keyboard]\nNumLock=\\s0\\t\\x41\\\\\nRepeatRate=4\\x3\n|ok'
	'duplicates|[Keyboard]\nRepeatRate=40\n[Mouse]\nX=1\n[Keyboard]\nRepeatRate=41\nNumLock=2\n|ok'
	'nested|[Keyboard][Sub]\nRepeatRate=1\n[Keyboard]\nNumLock=0\n[Keyboard][Sub]\nNumLock=1\n|ok'
	'ill_formed|[Keyboard]\nRepeatRate=40\n[Mouse\nRepeatRate=41\n|ok'
	'locale|[Keyboard]\nRepeatRate[de]=7\nRepeatRate=40\nNumLock[de]=3\n|ok'
	'emptylocale|[Keyboard]\nRepeatRate[]=7\nRepeatRate=40\n|ok'
	'deleted|[Keyboard]\nRepeatRate=40\nRepeatRate[$d]\nRepeatDelay[$d][de]\n|ok'
	'keywithspace|[Keyboard]\nRepeatRate [$i]=7\nRepeatRate\\s=8\n|ok'
	'bom|\xef\xbb\xbf[Keyboard]\nRepeatRate=40\n|ok'
	'otherimmutable|[Mouse][$i]\nX=1\n[Keyboard]\nNumLock[$i]=1\n|ok'
	'immutablekey|[Keyboard]\nRepeatRate[$i]=40\nRepeatRate=41\n|immutable'
	'immutablegroup|[Keyboard][$i]\nRepeatRate=40\n|immutable'
	'immutablelater|[Keyboard]\nRepeatRate=40\n[Mouse]\n[Keyboard][$i]\n|immutable'
	'immutablefile|[$i]\n[Mouse]\nX=1\n|immutable'
)
keys=(RepeatDelay RepeatRate KeyRepeat NumLock)
for c in "${cases[@]}"; do
	IFS='|' read -r name text want <<<"$c"
	file=$work/$name
	[ "$name" = nofile ] || printf "$text" >"$file"
	why=
	# typra reads each key as KConfig does.
	for k in "${keys[@]}"; do
		real=$(kread "$file" Keyboard "$k")
		ours=$("$tool" read "$file" "$k")
		[ "$ours" = "$real" ] || why+=" $k reads [$ours], KConfig [$real];"
	done
	before=$(for k in NumLock X; do kread "$file" Keyboard $k; kread "$file" Mouse $k; done)
	[ -e "$file" ] && cp "$file" "$file.before"
	"$tool" set "$file" >"$file.new"
	rc=$?
	case $want in
	ok)
		[ $rc = 0 ] || why+=" edit status $rc;"
		got=$(for k in RepeatDelay RepeatRate KeyRepeat; do kread "$file.new" Keyboard $k; done | paste -sd' ')
		[ "$got" = "500 30 repeat" ] || why+=" after the edit KConfig reads [$got];"
		after=$(for k in NumLock X; do kread "$file.new" Keyboard $k; kread "$file.new" Mouse $k; done)
		[ "$after" = "$before" ] || why+=" another key changed: [$before] -> [$after];"
		;;
	immutable)
		[ $rc = 2 ] || why+=" edit status $rc, not refused;"
		;;
	esac
	if [ -z "$why" ]; then
		echo "ok $name"
	else
		echo "FAIL $name:$why"
		fails=$((fails + 1))
	fi
done
echo "kconfig: $fails failed"
[ $fails = 0 ]
