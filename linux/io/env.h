#ifndef TYPRA_LINUX_IO_ENV_H
#define TYPRA_LINUX_IO_ENV_H

namespace typra {

// The environment variable's value as set, maybe empty; null when unset.
const char* raw_variable(const char* name);

// The same, but null when empty too.
const char* variable(const char* name);

}  // namespace typra

#endif
