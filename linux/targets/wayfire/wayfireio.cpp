#include "linux/targets/wayfire/wayfireio.h"

#include <stdlib.h>
#include <sys/stat.h>

namespace typra {

const char* system_wayfire::env(const char* name)
{
	const char* value = getenv(name);
	return value && *value ? value : nullptr;
}

bool system_wayfire::exists(const char* path)
{
	struct stat st = {};
	return lstat(path, &st) == 0;
}

}  // namespace typra
