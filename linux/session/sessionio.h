#ifndef TYPRA_LINUX_SESSION_SESSIONIO_H
#define TYPRA_LINUX_SESSION_SESSIONIO_H

#include <stddef.h>

#include "linux/io/peerio.h"
#include "linux/io/runtimedir.h"
#include "linux/session/session.h"

namespace typra {

// N of a socket named wayland-N (N decimal as libwayland writes it: no
// sign, no leading zero, at most 9 digits); -1 for any other name.
long waylandnumber(const char* name);

// Everything readsession looks at, behind an interface so the rules can be
// faked in tests.
// env(), uid() and dirowner() are runtimeio's.
class sessionio : public peerio, public runtimeio {
public:
	// The controlling terminal is a virtual console.
	virtual bool vt() = 0;
	// The least N above after of the sockets named wayland-N in dir; -1
	// when there is none.
	virtual long nextwayland(const char* dir, long after) = 0;
	// Which of the known desktops' bus names have an owner on the session bus
	// at address, or else runtimedir/bus: bit i for known[i].
	virtual unsigned busowned(const char* address, const char* runtimedir,
		const signs* const* known, int nknown) = 0;
	// uid's login name, from the password file: false when it has none.
	virtual bool username(unsigned uid, char* name, size_t size) = 0;

protected:
	~sessionio() = default;
};

// The session io shows, among the known desktops.
session readsession(sessionio& io, const signs* const* known, int nknown);

// The real system: the environment, systempeer, /etc/passwd, the session bus.
class systemsession final : public withpeers<sessionio> {
public:
	const char* env(const char* name) override;
	unsigned uid() override;
	bool vt() override;
	int dirowner(const char* dir, unsigned& uid) override;
	long nextwayland(const char* dir, long after) override;
	unsigned busowned(const char* address, const char* runtimedir, const signs* const* known,
		int nknown) override;
	bool username(unsigned uid, char* name, size_t size) override;
};

}  // namespace typra

#endif
