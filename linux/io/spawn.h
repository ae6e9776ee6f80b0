#ifndef TYPRA_LINUX_IO_SPAWN_H
#define TYPRA_LINUX_IO_SPAWN_H

#include <stddef.h>

namespace typra {

struct spawned {
	int error;      // errno of starting it: ENOENT when it isn't on PATH, EACCES
	bool timedout;  // killed at the deadline
	int timeoutms;
	int status;  // as waitpid gives it
};

// Runs argv[0], found on PATH, with argv as given (no shell) and typra's
// environment, its standard streams on /dev/null, and none of typra's
// capabilities. Waits at most timeoutms, then kills it.
spawned run(const char* const* argv, int timeoutms);

// What went wrong, "NAME: why", for the diagnostic; empty when it exited 0.
// Returns the length.
size_t describe(const char* name, const spawned& what, char* detail, size_t size);

}  // namespace typra

#endif
