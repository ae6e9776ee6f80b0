#include "linux/targets/labwc/labwcio.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <unistd.h>

#include "linux/io/env.h"
#include "linux/io/rewrite.h"
#include "linux/io/userfile.h"

namespace typra {

const char* systemlabwc::env(const char* name)
{
	return variable(name);
}

unsigned systemlabwc::uid()
{
	return static_cast<unsigned>(geteuid());
}

int systemlabwc::reload(int pid)
{
	return kill(pid, SIGHUP) == 0 ? 0 : errno;
}

int systemlabwc::read(const char* path, char* buf, size_t size, size_t& n)
{
	return readfile(path, buf, size, n);
}

rewritten systemlabwc::rewrite(const rewritejob& job, fileedit& edit, char* detail, size_t size)
{
	return typra::rewrite(job, edit, detail, size);
}

}  // namespace typra
