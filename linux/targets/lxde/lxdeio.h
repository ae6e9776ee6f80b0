#ifndef TYPRA_LINUX_TARGETS_LXDE_LXDEIO_H
#define TYPRA_LINUX_TARGETS_LXDE_LXDEIO_H

#include <stddef.h>

namespace typra {

// What the LXDE target reads besides the file it rewrites, behind an interface
// so it can be faked in tests. Errors are errno values or userfile.h's codes.
class lxde_io {
public:
	// The variable's value; null when unset or empty.
	virtual const char* env(const char* name) = 0;
	// /proc/PID/cmdline: its NUL-ended arguments into buf: 0, or the error.
	virtual int cmdline(int pid, char* buf, size_t size, size_t& n) = 0;
	// A whole file (read_file()'s): 0, or the error.
	virtual int read(const char* path, char* buf, size_t size, size_t& n) = 0;

protected:
	~lxde_io() = default;
};

class system_lxde final : public lxde_io {
public:
	const char* env(const char* name) override;
	int cmdline(int pid, char* buf, size_t size, size_t& n) override;
	int read(const char* path, char* buf, size_t size, size_t& n) override;
};

}  // namespace typra

#endif
