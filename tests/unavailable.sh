# Sourced by the tests that need an emulator, a server or a tool:
# unavailable REASON skips the test (exit 77), but in CI fails it.
unavailable() {
	if [ "${CI:-}" = true ]; then
		echo "FAIL: $*" >&2
		exit 1
	fi
	echo "SKIP: $* (tests/run installs what this test needs)" >&2
	exit 77
}
