#ifndef TYPRA_LINUX_COMPOSITOR_H
#define TYPRA_LINUX_COMPOSITOR_H

#include <stddef.h>

namespace typra {

// What finding the Wayland compositor needs from the system, behind an
// interface so it can be faked in tests. Errors are positive errno values.
class peerio {
public:
	// The pid of the process listening on the unix socket at path, or -errno.
	virtual int peer(const char* path) = 0;
	// /proc/PID/comm without its line ending, into name: 0, or errno.
	virtual int comm(int pid, char* name, size_t size) = 0;

protected:
	~peerio() = default;
};

// A relative WAYLAND_DISPLAY with no XDG_RUNTIME_DIR to find it in.
constexpr int noruntimedir = -1;
// The listener's pid is not visible from here (another pid namespace).
constexpr int nopid = -2;

// Where libwayland looks: WAYLAND_DISPLAY itself when absolute, else under
// XDG_RUNTIME_DIR. 0, noruntimedir or ENAMETOOLONG.
int waylandsocket(const char* runtimedir, const char* display, char* path, size_t size);

// The name of the process serving the Wayland socket, into name: 0, errno,
// noruntimedir or nopid.
int findcompositor(
	peerio& io, const char* runtimedir, const char* display, char* name, size_t size);

// Why the compositor could not be found, for a diagnostic.
const char* whynocompositor(int error);

// The real system: a non-blocking connect, SO_PEERCRED, /proc.
class systempeer final : public peerio {
public:
	int peer(const char* path) override;
	int comm(int pid, char* name, size_t size) override;
};

}  // namespace typra

#endif
