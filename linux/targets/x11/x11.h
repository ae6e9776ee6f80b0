#ifndef TYPRA_LINUX_TARGETS_X11_X11_H
#define TYPRA_LINUX_TARGETS_X11_X11_H

#include <stddef.h>

#include "linux/target.h"
#include "linux/targets/x11/xprotocol.h"

namespace typra {

// An X display name, [protocol/]host:number[.screen], as the connection
// needs it. An empty host (or "unix") is this machine's local socket.
struct xdisplay {
	char host[64];
	bool local;
	int number;
};

// False when name is no display name typra can reach.
bool parsedisplay(const char* name, xdisplay& d);

// True when held is the setting; otherwise what the server holds, and what
// helps, into detail.
bool checkheld(const setting& want, const xkbrepeat& held, char* detail, size_t size);

// The X server's XKB controls for the core keyboard: present when DISPLAY is
// set and WAYLAND_DISPLAY is not (Xwayland takes its repeat from the
// compositor).
extern const target x11target;

}  // namespace typra

#endif
