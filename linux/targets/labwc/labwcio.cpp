/*
 * Forwards the interface's calls to the process environment, the effective user, kill() and the
 * shared file helpers, keeping no state of its own.
 */
#include "linux/targets/labwc/labwcio.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <unistd.h>

#include "linux/io/env.h"
#include "linux/io/rewrite.h"
#include "linux/io/userfile.h"

namespace typra {

const char* system_labwc::env(const char* name)
{
	return variable(name);
}

unsigned system_labwc::uid()
{
	return static_cast<unsigned>(geteuid());
}

int system_labwc::reload(int pid)
{
	return kill(pid, SIGHUP) == 0 ? 0 : errno;
}

int system_labwc::read(const char* path, char* buf, size_t size, size_t& n)
{
	return read_file(path, buf, size, n);
}

rewritten system_labwc::rewrite(const rewrite_job& job, file_edit& edit, char* detail, size_t size)
{
	// Qualified because the bare name would find this member function.
	return typra::rewrite(job, edit, detail, size);
}

}  // namespace typra
