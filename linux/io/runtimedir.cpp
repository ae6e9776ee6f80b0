#include "linux/io/runtimedir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/text.h"

namespace typra {

const char* runtimedir(runtimeio& io)
{
	const char* given = io.env("XDG_RUNTIME_DIR");
	if (given)
		return given;
	static char dir[32];
	const unsigned uid = io.uid();
	text path(dir, sizeof dir);
	path.add("/run/user/");
	path.number(uid);
	return io.owndir(dir, uid) ? dir : nullptr;
}

namespace {

class systemruntime final : public runtimeio {
public:
	const char* env(const char* name) override
	{
		const char* value = getenv(name);
		return value && *value ? value : nullptr;
	}
	unsigned uid() override { return static_cast<unsigned>(geteuid()); }
	bool owndir(const char* dir, unsigned uid) override
	{
		struct stat st = {};
		return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
	}
};

}  // namespace

const char* runtimedir()
{
	systemruntime io;
	return runtimedir(io);
}

}  // namespace typra
