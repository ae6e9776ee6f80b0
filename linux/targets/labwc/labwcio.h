#ifndef TYPRA_LINUX_TARGETS_LABWC_LABWCIO_H
#define TYPRA_LINUX_TARGETS_LABWC_LABWCIO_H

#include <stddef.h>

#include "linux/io/peerio.h"

namespace typra {

// What the labwc row needs from the system, behind an interface so it can
// be faked in tests: what serves the socket (peerio), and the rest here.
// Errors are errno values or userfile.h's codes.
class labwcio : public peerio {
public:
	// The variable's value; null when unset or empty.
	virtual const char* env(const char* name) = 0;
	// The user typra runs as (effective: whom /proc shows as a process's owner).
	virtual unsigned uid() = 0;
	// Asks the process to reload its configuration (SIGHUP): 0, or errno.
	virtual int reload(int pid) = 0;
	// The whole file into buf (ENOENT when there is none), and a file
	// replaced at once (userfile.h's writeatomic): 0, or the error.
	virtual int read(const char* path, char* buf, size_t size, size_t& n) = 0;
	virtual int write(const char* path, const char* data, size_t n) = 0;

protected:
	~labwcio() = default;
};

// The real system: the environment, systempeer, kill, the user's files.
class systemlabwc final : public withpeers<labwcio> {
public:
	const char* env(const char* name) override;
	unsigned uid() override;
	int reload(int pid) override;
	int read(const char* path, char* buf, size_t size, size_t& n) override;
	int write(const char* path, const char* data, size_t n) override;
};

}  // namespace typra

#endif
