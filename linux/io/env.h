#ifndef TYPRA_LINUX_IO_ENV_H
#define TYPRA_LINUX_IO_ENV_H

namespace typra {

// The environment variable's value; null when unset or empty.
const char* variable(const char* name);

}  // namespace typra

#endif
