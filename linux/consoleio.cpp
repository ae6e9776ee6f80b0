/*
 * Passes the console's calls on to the kernel, turning failures into errno values.
 */
#include "linux/consoleio.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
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
	// The ioctl writes the values in effect back into kr; applyrepeat checks their delay.
	r = repeat{kr.delay, kr.period};
	return 0;
}

void systemconsole::close(int fd)
{
	::close(fd);
}

}  // namespace typra
