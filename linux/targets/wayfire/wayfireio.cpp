#include "linux/targets/wayfire/wayfireio.h"

#include <stdlib.h>
#include <sys/stat.h>

namespace typra {

const char* systemwayfire::env(const char* name)
{
	const char* value = getenv(name);
	return value && *value ? value : nullptr;
}

bool systemwayfire::exists(const char* path)
{
	struct stat st = {};
	return lstat(path, &st) == 0;
}

}  // namespace typra
