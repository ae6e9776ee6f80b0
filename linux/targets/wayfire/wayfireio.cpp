/*
 * Answers wayfire_io's two questions from the running system, keeping no state.
 */
#include "linux/targets/wayfire/wayfireio.h"

#include <sys/stat.h>

#include "linux/io/env.h"

namespace typra {

const char* system_wayfire::env(const char* name)
{
	return variable(name);
}

bool system_wayfire::exists(const char* path)
{
	struct stat st = {};
	// Any lstat failure, even a directory that can't be searched, counts as nothing there.
	return lstat(path, &st) == 0;
}

}  // namespace typra
