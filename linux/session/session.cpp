#include "linux/session/session.h"

#include "linux/session/compositor.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace typra {

namespace {

const char* env(const char* name)
{
	const char* value = getenv(name);
	return value && *value ? value : nullptr;
}

// Only a virtual console answers KDGKBTYPE; it needs no privilege.
bool vtcontrolling()
{
	const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return false;
	char type = 0;
	const bool vt = ioctl(fd, KDGKBTYPE, &type) == 0;
	close(fd);
	return vt;
}

// The process serving the Wayland socket; up to 15 bytes in /proc/PID/comm.
char compositor[16];

}  // namespace

session readsession()
{
	session s{};
	s.display = env("DISPLAY");
	s.waylanddisplay = env("WAYLAND_DISPLAY");
	s.desktop = env("XDG_CURRENT_DESKTOP");
	s.swaysock = env("SWAYSOCK");
	if (s.waylanddisplay) {
		systempeer io;
		s.compositorerror = findcompositor(io, env("XDG_RUNTIME_DIR"), s.waylanddisplay,
			compositor, sizeof compositor);
		if (s.compositorerror == 0 && compositor[0])
			s.compositor = compositor;
	}
	s.vt = vtcontrolling();
	return s;
}

}  // namespace typra
