#include "linux/io/env.h"

#include <string.h>
#include <unistd.h>

namespace typra {

const char* raw_variable(const char* name)
{
	// getenv, with each entry's first byte looked at before the rest: a
	// session's environment holds dozens, and the run asks for a dozen.
	const size_t n = strlen(name);
	if (n == 0 || !environ)
		return nullptr;
	for (char** e = environ; *e; ++e)
		if (**e == *name && strncmp(*e, name, n) == 0 && (*e)[n] == '=')
			return *e + n + 1;
	return nullptr;
}

const char* variable(const char* name)
{
	const char* value = raw_variable(name);
	return value && *value ? value : nullptr;
}

}  // namespace typra
