/*
 * Finds the user's runtime directory, from the environment or else under /run/user, asking
 * runtime_io for each fact so that a test can supply its own.
 */
#include "linux/io/runtimedir.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/io/env.h"
#include "text/text.h"

namespace typra {

int dir_owner(const char* dir, unsigned& uid)
{
	struct stat st = {};
	// stat() follows symbolic links, so the type and owner are the target's.
	if (stat(dir, &st) != 0)
		return errno;
	if (!S_ISDIR(st.st_mode))
		return ENOTDIR;
	uid = st.st_uid;
	return 0;
}

const char* runtime_dir(runtime_io& io)
{
	const char* given = io.env("XDG_RUNTIME_DIR");
	if (given)
		return given;
	// Static, since the pointer is returned; the next fallback call rewrites it.
	static char dir[32];
	const unsigned uid = io.uid();
	text path(dir, sizeof dir);
	path.add("/run/user/");
	path.number(uid);
	unsigned owner = 0;
	// For uid 1000, /run/user/1000 owned by 0 gives null.
	return io.dir_owner(dir, owner) == 0 && owner == uid ? dir : nullptr;
}

namespace {

class system_runtime final : public runtime_io {
public:
	const char* env(const char* name) override { return variable(name); }
	unsigned uid() override { return static_cast<unsigned>(geteuid()); }
	int dir_owner(const char* dir, unsigned& uid) override
	{
		return typra::dir_owner(dir, uid);
	}
};

}  // namespace

const char* runtime_dir()
{
	system_runtime io;
	return runtime_dir(io);
}

}  // namespace typra
