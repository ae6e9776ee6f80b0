# Sourced by the scripts that test or measure typra on a platform of their
# own.

# unavailable REASON skips the test (exit 77), but in CI fails it.
unavailable() {
	if [ "${CI:-}" = true ]; then
		echo "FAIL: $*" >&2
		exit 1
	fi
	echo "SKIP: $* (tests/run installs what this test needs)" >&2
	exit 77
}

# "${asuser[@]}" COMMAND runs it as nobody when the script runs as root
# (sway refuses root, and nothing typra tries can reach this machine's
# console then), and as the caller otherwise.
if [ "$(id -u)" = 0 ]; then
	asuser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
	asuser=()
fi

# workspace: $work, a folder removed at exit after the background processes
# whose pids are added to pids have been ended.
workspace() {
	work=$(mktemp -d)
	pids=()
	trap endworkspace EXIT
}
endworkspace() {
	for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}
