/*
 * Answers the LXDE target's reads from the real system, passing on read_file()'s result, error
 * included.
 */
#include "linux/targets/lxde/lxdeio.h"

#include <stddef.h>

#include "linux/io/env.h"
#include "linux/io/userfile.h"
#include "text/text.h"

namespace typra {

const char* system_lxde::env(const char* name)
{
	return variable(name);
}

int system_lxde::cmdline(int pid, char* buf, size_t size, size_t& n)
{
	// Room enough: 6 for "/proc/", at most 10 digits, 8 for "/cmdline" and the NUL make 25.
	char path[32];
	text out(path, sizeof path);
	out.add("/proc/");
	out.number(static_cast<unsigned>(pid));
	out.add("/cmdline");
	return read_file(path, buf, size, n);
}

int system_lxde::read(const char* path, char* buf, size_t size, size_t& n)
{
	return read_file(path, buf, size, n);
}

}  // namespace typra
