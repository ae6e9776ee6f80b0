#ifndef TYPRA_LINUX_SESSION_COMPOSITOR_H
#define TYPRA_LINUX_SESSION_COMPOSITOR_H

#include <stddef.h>

#include "linux/io/errors.h"
#include "linux/io/peerio.h"

namespace typra {

// Where libwayland looks: WAYLAND_DISPLAY itself when absolute, else under
// XDG_RUNTIME_DIR. 0, noruntimedir or ENAMETOOLONG.
int waylandsocket(const char* runtimedir, const char* display, char* path, size_t size);

// The name of the process serving the Wayland socket, into name: 0, errno,
// noruntimedir or nopid. That process into served, when given, once it answered.
int findcompositor(peerio& io, const char* runtimedir, const char* display, char* name, size_t size,
	peercred* served = nullptr);

// Why the compositor could not be found, for a diagnostic.
const char* whynocompositor(int error);

}  // namespace typra

#endif
