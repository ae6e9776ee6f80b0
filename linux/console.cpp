/*
 * Tries the console devices in order until one takes the key repeat, recording the path and error
 * of each attempt. apply runs applyrepeat on the real devices and, if none took the setting, has
 * describe turn that record into the diagnostic.
 */
#include "linux/console.h"

#include "linux/consoleio.h"

#include <errno.h>
#include <string.h>

namespace typra {

namespace {

const char* const devices[] = {"/dev/tty", "/dev/tty0", "/dev/console"};

class linebuf {
public:
	linebuf(char* text, size_t size) : text_(text), size_(size) { text_[0] = '\0'; }
	void add(const char* s)
	{
		// One byte stays free for the NUL: with size 8, 7 characters are kept and the rest
		// dropped. The size must be at least 1, which describe checks first.
		while (*s && used_ + 1 < size_)
			text_[used_++] = *s++;
		text_[used_] = '\0';
	}
	size_t used() const { return used_; }

private:
	char* text_;
	size_t size_;
	size_t used_ = 0;
};

const char* reason(int error)
{
	if (error == nokeyboard)
		return "no keyboard took the setting";
	if (error == ENOTTY)
		return "not a virtual console";
	return strerror(error);
}

}  // namespace

outcome applyrepeat(consoleio& io, repeat wanted, bool fallbacks)
{
	outcome result{};
	for (const char* path : devices) {
		// Without fallbacks the loop ends after /dev/tty, whatever its error.
		if (result.tried > 0 && !fallbacks)
			break;
		attempt& a = result.attempts[result.tried++];
		a.path = path;
		const int fd = io.open(path);
		if (fd < 0) {
			a.error = -fd;
			continue;
		}
		// A fresh copy for each device, as setrepeat overwrites it: a delay of 0 left by one
		// device would otherwise be requested from the next.
		repeat r = wanted;
		a.error = io.setrepeat(fd, r);
		io.close(fd);
		if (a.error == 0 && r.delay == 0)
			a.error = nokeyboard;
		if (a.error == 0) {
			result.applied = true;
			break;
		}
	}
	return result;
}

size_t describe(const outcome& what, char* detail, size_t size)
{
	if (size == 0)
		return 0;
	linebuf out(detail, size);
	bool denied = false;
	for (int i = 0; i < what.tried; ++i) {
		const attempt& a = what.attempts[i];
		if (i > 0)
			out.add("; ");
		out.add(a.path);
		out.add(": ");
		out.add(reason(a.error));
		denied = denied || a.error == EPERM || a.error == EACCES;
	}
	if (denied)
		out.add("; run as root, or grant the executable cap_sys_tty_config with setcap");
	return out.used();
}

namespace {

bool present(const session& s)
{
	return s.vt || !s.desktoppresent;
}

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	systemconsole io;
	const outcome what = applyrepeat(io, repeat{want.delay, want.period}, !s.desktoppresent);
	if (!what.applied)
		describe(what, detail, size);
	return what.applied;
}

}  // namespace

const target consoletarget = {"console", false, present, apply};

}  // namespace typra
