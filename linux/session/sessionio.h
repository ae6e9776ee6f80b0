#ifndef TYPRA_LINUX_SESSION_SESSIONIO_H
#define TYPRA_LINUX_SESSION_SESSIONIO_H

#include <stddef.h>

#include "linux/io/runtimedir.h"
#include "linux/session/peerio.h"
#include "linux/session/session.h"

namespace typra {

// The name of a Wayland socket in a runtime dir (wayland-N).
using socketname = char[32];

// Everything readsession looks at, behind an interface so the rules can be
// faked in tests.
// env(), uid() and owndir() are runtimeio's.
class sessionio : public peerio, public runtimeio {
public:
	// The controlling terminal is a virtual console.
	virtual bool vt() = 0;
	// The sockets named wayland-N in dir, in name order, into names: how many.
	virtual int waylandsockets(const char* dir, socketname* names, int max) = 0;
	// Which of the known desktops' bus names have an owner on the session bus
	// at address, or else runtimedir/bus: bit i for known[i].
	virtual unsigned busowned(const char* address, const char* runtimedir,
		const signs* const* known, int nknown) = 0;
	// Who runs the process: 0, or errno.
	virtual int owner(int pid, unsigned& uid) = 0;
	// uid's login name, from the password file: false when it has none.
	virtual bool username(unsigned uid, char* name, size_t size) = 0;

protected:
	~sessionio() = default;
};

// The session io shows, among the known desktops.
session readsession(sessionio& io, const signs* const* known, int nknown);

// The real system: getenv, SO_PEERCRED, /proc, /etc/passwd, the session bus.
class systemsession final : public sessionio {
public:
	int peer(const char* path, peercred& who) override;
	int comm(int pid, char* name, size_t size) override;
	const char* env(const char* name) override;
	unsigned uid() override;
	bool vt() override;
	bool owndir(const char* dir, unsigned uid) override;
	int waylandsockets(const char* dir, socketname* names, int max) override;
	unsigned busowned(const char* address, const char* runtimedir, const signs* const* known,
		int nknown) override;
	int owner(int pid, unsigned& uid) override;
	bool username(unsigned uid, char* name, size_t size) override;
};

}  // namespace typra

#endif
