#ifndef TYPRA_LINUX_TARGETS_X11_X11IO_H
#define TYPRA_LINUX_TARGETS_X11_X11IO_H

#include <stddef.h>
#include <stdint.h>

#include "linux/targets/x11/x11.h"

namespace typra {

// A connection to an X server: every send and receive waits no longer than
// deadline (ms of nowms()).
struct xconnection {
	int fd = -1;
	long long deadline = 0;
	bool loopback = false;  // TCP to this machine
	uint16_t family = 0;    // the cookie's family for TCP elsewhere (xauthority.h)
	uint8_t address[16] = {};
	size_t addresslen = 0;
	char peer[16] = {};    // a local socket's listener (/proc/PID/comm), "" unknown
	char where[112] = {};  // what was tried, for the diagnostic
	uint8_t in[4096] = {};
	size_t start = 0;
	size_t end = 0;
};

// Connects to the server of d: on this machine Linux's abstract socket
// @/tmp/.X11-unix/XN, then the file; elsewhere TCP port 6000 + N at an
// address, looking up no names ("localhost" is 127.0.0.1); a local
// listener's name into c.peer. 0, ETIMEDOUT,
// EAFNOSUPPORT for a host name, or errno.
int xconnect(const xdisplay& d, xconnection& c);

// All n bytes: 0, ETIMEDOUT, or errno (EPIPE once the server is gone).
int xsend(const xconnection& c, const uint8_t* p, size_t n);

// Exactly n bytes: 0, ETIMEDOUT, ECONNRESET when the server closed first,
// or errno.
int xreceive(xconnection& c, uint8_t* p, size_t n);

void xclose(xconnection& c);

}  // namespace typra

#endif
