#include "linux/targets/labwc/labwcio.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <unistd.h>

#include "linux/io/env.h"
#include "linux/io/peerio.h"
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

int systemlabwc::write(const char* path, const char* data, size_t n)
{
	return writeatomic(path, data, n);
}

}  // namespace typra
