/*
 * Puts Linux system calls behind console_io for opening devices, setting the repeat and asking for
 * the tick, the front console's mode and the process's privileges. The object holds no state: a
 * descriptor from open is the caller's to pass to set_repeat and then close, while front_mode
 * opens and closes its own.
 */
#include "linux/targets/console/consoleio.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/kd.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "text/text.h"

namespace typra {

int system_console::open(const char* path)
{
	// O_NOCTTY keeps a terminal opened here from becoming the process's controlling one.
	const int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
	return fd < 0 ? -errno : fd;
}

int system_console::set_repeat(int fd, repeat& r)
{
	kbd_repeat kr{r.delay, r.period};
	if (::ioctl(fd, KDKBDREP, &kr) < 0)
		return errno;
	// The ioctl overwrites kr with the kernel's answer; r changes only on success, so a caller
	// must keep its request to compare.
	r = repeat{kr.delay, kr.period};
	return 0;
}

void system_console::close(int fd)
{
	::close(fd);
}

// The coarse clock advances once a tick (its resolution is TICK_NSEC).
long system_console::tick()
{
	timespec res{};
	if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0 || res.tv_sec != 0)
		return 0;
	return res.tv_nsec;
}

static_assert(graphics_mode == KD_GRAPHICS, "linux/kd.h");

// /dev/tty0 is the console in front when it is opened;
// /sys/class/tty/tty0/active names it ("tty7"), and its own device answers
// where tty0 does not open.
int system_console::front_mode(char* name, size_t size, int& mode)
{
	char active[32];
	size_t n = 0;
	const int sys = ::open("/sys/class/tty/tty0/active", O_RDONLY | O_CLOEXEC);
	if (sys >= 0) {
		const ssize_t got = ::read(sys, active, sizeof active - 1);
		n = got > 0 ? static_cast<size_t>(got) : 0;
		::close(sys);
	}
	while (n > 0 && active[n - 1] == '\n')
		--n;
	// The read left one byte of active free, so this index is in bounds even when the read filled
	// it.
	active[n] = '\0';
	const bool named = n > 3 && strncmp(active, "tty", 3) == 0 &&
			   strspn(active + 3, "0123456789") == n - 3;
	text out(name, size);
	out.add(named ? active : "tty0");
	int fd = ::open("/dev/tty0", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (fd < 0 && named) {
		char path[48];
		text dev(path, sizeof path);
		dev.add("/dev/");
		dev.add(active);
		fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
	}
	if (fd < 0)
		return errno;
	int kd = 0;
	// errno is taken before close, which could overwrite it.
	const int failed = ::ioctl(fd, KDGETMODE, &kd) < 0 ? errno : 0;
	::close(fd);
	mode = kd;
	return failed;
}

bool system_console::root()
{
	return geteuid() == 0;
}

bool system_console::capable()
{
	// Pid 0 asks about the calling process.
	__user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
	if (syscall(SYS_capget, &head, data) != 0)
		return false;
	return (data[CAP_TO_INDEX(CAP_SYS_TTY_CONFIG)].effective &
		       CAP_TO_MASK(CAP_SYS_TTY_CONFIG)) != 0;
}

}  // namespace typra
