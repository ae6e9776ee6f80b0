#!/bin/bash
# A typra that holds cap_sys_tty_config from its file passes none of it to
# the desktop tools it starts: as an unprivileged user under a KDE Plasma
# environment, typra starts a stand-in kwriteconfig6 or kwriteconfig5
# (whichever it prefers) that records its own capability sets. No terminal, so no console is tried.
# Usage: capabilitytest.sh TYPRA
set -uo pipefail
typra=$1

. "$(dirname "$0")/../lib.sh"

[ "$(id -u)" = 0 ] || unavailable "setting a file capability needs root"
command -v setcap >/dev/null || unavailable "setcap is not installed (libcap2-bin)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cp "$typra" "$work/typra"
setcap cap_sys_tty_config+ep "$work/typra" || unavailable "can't set a file capability here"
cat >"$work/bin/kwriteconfig5" <<'STANDIN'
#!/bin/sh
grep '^Cap' /proc/self/status >>"$RECORD"
STANDIN
cp "$work/bin/kwriteconfig5" "$work/bin/kwriteconfig6"
chmod 755 "$work/bin" "$work/bin"/kwriteconfig* "$work/typra"
chmod 777 "$work"
asuser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# The copy's own capability first, through a stand-in that prints typra's.
"${asuser[@]}" "$work/typra" 0 >/dev/null 2>&1 || unavailable "this sandbox won't run a file with a capability"
"${asuser[@]}" env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$work/record" \
	XDG_CURRENT_DESKTOP=KDE HOME="$work" setsid -w "$work/typra" 5 >/dev/null 2>"$work/stderr"
[ -s "$work/record" ] || { echo "FAIL: typra started no kwriteconfig: $(cat "$work/stderr")"; exit 1; }
if grep -v '^CapBnd' "$work/record" | grep -qv ':	0000000000000000$'; then
	echo "FAIL: a child of typra holds a capability:"
	cat "$work/record"
	exit 1
fi
echo "ok: typra's children hold no capability ($(grep -c '^CapEff' "$work/record") run)"
