#ifndef TYPRA_LINUX_TARGETS_X11_XDISPLAY_H
#define TYPRA_LINUX_TARGETS_X11_XDISPLAY_H

namespace typra {

// An X display name, [protocol/]host:number[.screen], as the connection
// needs it. An empty host (or "unix") is this machine's local socket.
struct x_display {
	char host[64];
	bool local;
	int number;
};

// False when name is no display name typra can reach.
bool parse_display(const char* name, x_display& d);

}  // namespace typra

#endif
