#include "linux/targets/labwc/labwcio.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/io/userfile.h"
#include "linux/session/peerio.h"
#include "linux/session/sessionio.h"
#include "text/text.h"

namespace typra {

const char* systemlabwc::env(const char* name)
{
	const char* value = getenv(name);
	return value && *value ? value : nullptr;
}

unsigned systemlabwc::uid()
{
	return static_cast<unsigned>(geteuid());
}

int systemlabwc::process(int pid, char* name, size_t size, unsigned& owner)
{
	char path[32];
	text out(path, sizeof path);
	out.add("/proc/");
	out.number(static_cast<unsigned>(pid));
	struct stat st = {};
	if (stat(path, &st) != 0)
		return errno;
	owner = st.st_uid;
	systemsession s;
	return s.comm(pid, name, size);
}

int systemlabwc::peer(const char* path, int& pid)
{
	systemsession s;
	peercred who{};
	const int error = s.peer(path, who);
	pid = who.pid;
	return error;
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
