#include "linux/io/env.h"

#include <unistd.h>

namespace typra {

const char* raw_variable(const char* name)
{
	// getenv, comparing each entry only as far as it matches: a session's
	// environment holds dozens, and the run asks for about fifteen.
	if (!name[0] || !environ)
		return nullptr;
	for (char** e = environ; *e; ++e) {
		const char* p = *e;
		const char* q = name;
		while (*q && *p == *q)
			++p, ++q;
		if (!*q && *p == '=')
			return p + 1;
	}
	return nullptr;
}

const char* variable(const char* name)
{
	const char* value = raw_variable(name);
	return value && *value ? value : nullptr;
}

}  // namespace typra
