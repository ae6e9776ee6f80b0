#ifndef TYPRA_LINUX_TARGETS_LABWC_LABWCIO_H
#define TYPRA_LINUX_TARGETS_LABWC_LABWCIO_H

#include <stddef.h>

#include "linux/io/peerio.h"
#include "linux/io/rewrite.h"

namespace typra {

// What the labwc target needs from the system, behind an interface so it can
// be faked in tests (labwciofake.h): what serves the socket and what that
// process is (peer_io), and the rest here. Errors are errno values or
// errors.h's codes.
class labwc_io : public peer_io {
public:
	// The variable's value; null when unset or empty.
	virtual const char* env(const char* name) = 0;
	// The user typra runs as (effective: whose files it writes).
	virtual unsigned uid() = 0;
	// Asks the process to reload its configuration (SIGHUP): 0, or errno.
	virtual int reload(int pid) = 0;
	// The whole file into buf (ENOENT when there is none): 0, or the error.
	virtual int read(const char* path, char* buf, size_t size, size_t& n) = 0;
	// The user's file edited, written and read back (rewrite.h).
	virtual rewritten rewrite(
		const rewrite_job& job, file_edit& edit, char* detail, size_t size) = 0;

protected:
	~labwc_io() = default;
};

// The real system: the environment, system_peer, kill, the user's files.
class system_labwc final : public with_peers<labwc_io> {
public:
	const char* env(const char* name) override;
	unsigned uid() override;
	int reload(int pid) override;
	int read(const char* path, char* buf, size_t size, size_t& n) override;
	rewritten rewrite(
		const rewrite_job& job, file_edit& edit, char* detail, size_t size) override;
};

}  // namespace typra

#endif
