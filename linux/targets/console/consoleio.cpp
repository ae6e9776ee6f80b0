#include "linux/targets/console/consoleio.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace typra {

int systemconsole::open(const char* path)
{
	const int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
	return fd < 0 ? -errno : fd;
}

int systemconsole::setrepeat(int fd, repeat& r)
{
	kbd_repeat kr{r.delay, r.period};
	if (::ioctl(fd, KDKBDREP, &kr) < 0)
		return errno;
	r = repeat{kr.delay, kr.period};
	return 0;
}

void systemconsole::close(int fd)
{
	::close(fd);
}

// The coarse clock advances once a tick (its resolution is TICK_NSEC).
long systemconsole::tick()
{
	timespec res{};
	if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0 || res.tv_sec != 0)
		return 0;
	return res.tv_nsec;
}

bool systemconsole::root()
{
	return geteuid() == 0;
}

bool systemconsole::capable()
{
	__user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
	if (syscall(SYS_capget, &head, data) != 0)
		return false;
	return (data[CAP_TO_INDEX(CAP_SYS_TTY_CONFIG)].effective &
		       CAP_TO_MASK(CAP_SYS_TTY_CONFIG)) != 0;
}

}  // namespace typra
