#ifndef TYPRA_LINUX_TARGETS_KDE_KCONFIG_H
#define TYPRA_LINUX_TARGETS_KDE_KCONFIG_H

#include <stddef.h>

namespace typra {

// The value of key in [group] of a KConfig file's text; false when absent.
bool kconfigvalue(
	const char* ini, size_t n, const char* group, const char* key, char* out, size_t size);

}  // namespace typra

#endif
