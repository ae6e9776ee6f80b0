#ifndef TYPRA_LINUX_SESSION_SESSIONIO_H
#define TYPRA_LINUX_SESSION_SESSIONIO_H

#include <stddef.h>

#include "linux/io/peerio.h"
#include "linux/io/runtimedir.h"
#include "linux/session/session.h"

namespace typra {

// N of a socket named wayland-N (N decimal as libwayland writes it: no
// sign, no leading zero, at most 9 digits); -1 for any other name.
long wayland_number(const char* name);

// Everything read_session looks at, behind an interface so the rules can be
// faked in tests.
// env(), uid() and dir_owner() are runtime_io's.
class session_io : public peer_io, public runtime_io {
public:
	// The controlling terminal is a virtual console.
	virtual bool vt() = 0;
	// The least N above after of the sockets named wayland-N in dir; -1
	// when there is none.
	virtual long next_wayland(const char* dir, long after) = 0;
	// Which of the known desktops' bus names have an owner on the session bus
	// at address, or else runtime_dir/bus: bit i for known[i].
	virtual unsigned bus_owned(const char* address, const char* runtime_dir,
		const signs* const* known, int n_known) = 0;
	// uid's login name, from the password file: false when it has none.
	virtual bool username(unsigned uid, char* name, size_t size) = 0;

protected:
	~session_io() = default;
};

// The session io shows, among the known desktops.
session read_session(session_io& io, const signs* const* known, int n_known);

// The real system: the environment, system_peer, /etc/passwd, the session bus.
class system_session final : public with_peers<session_io> {
public:
	const char* env(const char* name) override;
	unsigned uid() override;
	bool vt() override;
	int dir_owner(const char* dir, unsigned& uid) override;
	long next_wayland(const char* dir, long after) override;
	unsigned bus_owned(const char* address, const char* runtime_dir, const signs* const* known,
		int n_known) override;
	bool username(unsigned uid, char* name, size_t size) override;
};

}  // namespace typra

#endif
