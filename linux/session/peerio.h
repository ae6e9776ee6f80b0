#ifndef TYPRA_LINUX_SESSION_PEERIO_H
#define TYPRA_LINUX_SESSION_PEERIO_H

#include <stddef.h>

namespace typra {

// Who listens on a unix socket, as SO_PEERCRED tells it.
struct peercred {
	int pid;  // 0 when not visible from this pid namespace
	int uid;
};

// What finding the Wayland compositor needs from the system, behind an
// interface so it can be faked in tests. Errors are positive errno values.
class peerio {
public:
	// The process listening on the unix socket at path (a name after @ is in
	// Linux's abstract namespace): 0, or errno.
	virtual int peer(const char* path, peercred& who) = 0;
	// /proc/PID/comm without its line ending, into name: 0, or errno.
	virtual int comm(int pid, char* name, size_t size) = 0;

protected:
	~peerio() = default;
};

}  // namespace typra

#endif
