#include "linux/targets/labwc/labwcio.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/io/rewrite.h"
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

int systemlabwc::cmdline(int pid, char* buf, size_t size, size_t& n)
{
	char path[40];
	text out(path, sizeof path);
	out.add("/proc/");
	out.number(static_cast<unsigned>(pid));
	out.add("/cmdline");
	return readfile(path, buf, size, n);
}

int systemlabwc::peer(const char* path, int& pid, unsigned& owner)
{
	systemsession s;
	peercred who{};
	const int error = s.peer(path, who);
	pid = who.pid;
	owner = static_cast<unsigned>(who.uid);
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

rewritten systemlabwc::rewrite(const rewritejob& job, fileedit& edit, char* detail, size_t size)
{
	return typra::rewrite(job, edit, detail, size);
}

}  // namespace typra
