#ifndef TYPRA_LINUX_CONSOLE_H
#define TYPRA_LINUX_CONSOLE_H

#include <stddef.h>

#include "linux/target.h"

namespace typra {

// Key repeat in milliseconds, as KDKBDREP takes it.
struct repeat {
	int delay;
	int period;
};

// The system calls the console needs, behind an interface so they can be
// faked in tests. Errors come back as positive errno values.
class consoleio {
public:
	// A descriptor, or -errno.
	virtual int open(const char* path) = 0;
	// KDKBDREP: 0, the applied values left in r; or errno.
	virtual int setrepeat(int fd, repeat& r) = 0;
	virtual void close(int fd) = 0;

protected:
	~consoleio() = default;
};

// An attempt that succeeded but reported delay 0: no keyboard took it.
constexpr int nokeyboard = -1;

struct attempt {
	const char* path;
	int error;  // errno, or nokeyboard
};

struct outcome {
	bool applied;
	int tried;
	attempt attempts[3];
};

// Sets the repeat on the first console device that takes it: the controlling
// terminal, then, with fallbacks, /dev/tty0 and /dev/console.
outcome applyrepeat(consoleio& io, repeat wanted, bool fallbacks);

// Why nothing was applied and what helps, for the diagnostic. Returns its
// length; the text is cut to fit and NUL-terminated.
size_t describe(const outcome& what, char* detail, size_t size);

// The console as a target: present on a virtual console, or anywhere no
// desktop is.
extern const target consoletarget;

}  // namespace typra

#endif
