#ifndef TYPRA_LINUX_TARGETS_X11_XCOOKIE_H
#define TYPRA_LINUX_TARGETS_X11_XCOOKIE_H

#include <stddef.h>
#include <stdint.h>

#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xdisplay.h"

namespace typra {

// The most a cookie's data takes in the setup request.
constexpr size_t cookie_max = 256;

// The cookie for this connection, as Xau finds it in $XAUTHORITY or else
// ~/.Xauthority (its path into file): local and loopback connections by
// this host's name. 0 (data null when there is none), or what kept the
// file from being read.
int cookie_for(const x_display& d, const x_connection& c, char* file, size_t file_size,
	const uint8_t*& data, size_t& len);

}  // namespace typra

#endif
