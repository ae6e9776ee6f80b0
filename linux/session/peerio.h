#ifndef TYPRA_LINUX_SESSION_PEERIO_H
#define TYPRA_LINUX_SESSION_PEERIO_H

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

// The real system: a non-blocking connect, SO_PEERCRED, /proc.
class systempeer final : public peerio {
public:
	int peer(const char* path) override;
	int comm(int pid, char* name, size_t size) override;
};

}  // namespace typra

#endif
