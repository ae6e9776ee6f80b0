#include "linux/io/errors.h"

#include <string.h>

namespace typra {

namespace {

struct cause {
	int error;
	const char* text;
};

const cause causes[] = {
	{nohome, "neither XDG_CONFIG_HOME nor HOME is set"},
	{notregular, "not a regular file (a FIFO or device?), not read"},
	{noruntimedir, "XDG_RUNTIME_DIR is not set"},
	{nopid, "its process is not visible from here"},
	{foreignlink, "a symbolic link to another user's file, not followed"},
	{notabsolute, "not an absolute path (is HOME one?)"},
};

}  // namespace

const char* errortext(int error)
{
	for (const cause& c : causes)
		if (c.error == error)
			return c.text;
	return strerror(error);
}

}  // namespace typra
