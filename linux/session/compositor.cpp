#include "linux/session/compositor.h"

#include <errno.h>
#include <string.h>

#include "linux/io/errors.h"
#include "linux/io/peerio.h"

namespace typra {

int waylandsocket(const char* runtimedir, const char* display, char* path, size_t size)
{
	const bool absolute = display[0] == '/';
	if (!absolute && !runtimedir)
		return noruntimedir;
	const size_t dirlen = absolute ? 0 : strlen(runtimedir) + 1;
	const size_t len = strlen(display);
	if (dirlen + len + 1 > size)
		return ENAMETOOLONG;
	if (!absolute) {
		memcpy(path, runtimedir, dirlen - 1);
		path[dirlen - 1] = '/';
	}
	memcpy(path + dirlen, display, len + 1);
	return 0;
}

int findcompositor(peerio& io, const char* runtimedir, const char* display, char* name, size_t size,
	peercred* served)
{
	char path[108];  // sockaddr_un's sun_path
	const int error = waylandsocket(runtimedir, display, path, sizeof path);
	if (error != 0)
		return error;
	peercred who{};
	const int failed = io.peer(path, who);
	if (failed != 0)
		return failed;
	if (served)
		*served = who;
	if (who.pid == 0)
		return nopid;
	return io.comm(who.pid, name, size);
}

const char* whynocompositor(int error)
{
	return errortext(error);
}

}  // namespace typra
