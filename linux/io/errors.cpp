/*
 * Turns a step's error into text, looking in typra's own causes before asking strerror.
 */
#include "linux/io/errors.h"

#include <string.h>

namespace typra {

namespace {

struct cause {
	int error;
	const char* text;
};

// A cause missing here would fall through to strerror, which knows no negative numbers.
const cause causes[] = {
	{no_home, "neither XDG_CONFIG_HOME nor HOME is set"},
	{not_regular, "not a regular file (a FIFO or device?), not read"},
	{no_runtime_dir, "XDG_RUNTIME_DIR is not set"},
	{no_pid, "its process is not visible from here"},
	{foreign_link, "a symbolic link to another user's file, not followed"},
	{not_absolute, "not an absolute path (is HOME one?)"},
};

}  // namespace

const char* error_text(int error)
{
	for (const cause& c : causes)
		if (c.error == error)
			return c.text;
	return strerror(error);
}

}  // namespace typra
