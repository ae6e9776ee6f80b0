#include "linux/targets/labwc/labwcio.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <unistd.h>

#include "linux/io/env.h"
#include "linux/io/peerio.h"
#include "linux/io/userfile.h"

namespace typra {

int systemlabwc::peer(const char* path, peercred& who)
{
	return peers_.peer(path, who);
}

int systemlabwc::comm(int pid, char* name, size_t size)
{
	return peers_.comm(pid, name, size);
}

int systemlabwc::owner(int pid, unsigned& uid)
{
	return peers_.owner(pid, uid);
}

int systemlabwc::cmdline(int pid, char* args, size_t size, size_t& n)
{
	return peers_.cmdline(pid, args, size, n);
}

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
