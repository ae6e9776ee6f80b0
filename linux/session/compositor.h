#ifndef TYPRA_LINUX_SESSION_COMPOSITOR_H
#define TYPRA_LINUX_SESSION_COMPOSITOR_H

#include <stddef.h>

#include "linux/io/errors.h"
#include "linux/io/peerio.h"

namespace typra {

// Where libwayland looks: WAYLAND_DISPLAY itself when absolute, else under
// XDG_RUNTIME_DIR. 0, no_runtime_dir or ENAMETOOLONG.
int wayland_socket(const char* runtime_dir, const char* display, char* path, size_t size);

// The name of the process serving the Wayland socket, into name: 0, errno,
// no_runtime_dir or no_pid. That process into served, when given, once it answered.
int find_compositor(peer_io& io, const char* runtime_dir, const char* display, char* name,
	size_t size, peer_cred* served = nullptr);

// Why the compositor could not be found, for a diagnostic.
const char* why_no_compositor(int error);

}  // namespace typra

#endif
