#include "linux/io/env.h"

#include <stdlib.h>

namespace typra {

const char* variable(const char* name)
{
	const char* value = getenv(name);
	return value && *value ? value : nullptr;
}

}  // namespace typra
