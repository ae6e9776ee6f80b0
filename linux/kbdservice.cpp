#include "kbdservice/kbdservice.h"

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "kbdservice/setting.h"
#include "linux/io/deadline.h"
#include "linux/session/session.h"
#include "linux/target.h"

namespace {

// /dev/tty, the controlling terminal under another name: character device
// 5, 0 (the kernel's Documentation/admin-guide/devices.txt).
constexpr unsigned tty_major = 5;

bool controlling_tty(dev_t d)
{
	return major(d) == tty_major && minor(d) == 0;
}

// The message has just gone to standard output with no line ending: when
// that is the terminal standard error writes to, the diagnostic starts a
// line of its own.
bool shares_terminal()
{
	struct stat out;
	struct stat err;
	if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0 ||
		!S_ISCHR(out.st_mode) || !S_ISCHR(err.st_mode))
		return false;
	if (out.st_rdev != err.st_rdev && !controlling_tty(out.st_rdev) &&
		!controlling_tty(err.st_rdev))
		return false;
	return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
}

}  // namespace

void kbdservice(uint8_t function, uint8_t sub_function, uint16_t param)
{
	if (function != set_typematic || sub_function != set_rate_delay)
		return;
	typra::start_run();
	const typra::signs* known[typra::max_targets];
	const int n_known = typra::desktops_of(typra::targets, typra::n_targets, known);
	const typra::session s = typra::read_session(known, n_known);
	const typra::target* chosen[typra::max_targets];
	const int n = typra::choose(s, typra::targets, typra::n_targets, chosen);
	char line[1024];
	size_t len =
		typra::apply_all(s, typra::decode(param), chosen, n, line + 1, sizeof line - 1);
	if (len == 0)
		return;
	const char* start = line + 1;
	if (shares_terminal()) {
		line[0] = '\n';
		start = line;
		++len;
	}
	// Standard error is the only report; a failed write goes unnoticed.
	static_cast<void>(write(STDERR_FILENO, start, len));
}
