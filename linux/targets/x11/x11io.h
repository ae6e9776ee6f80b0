#ifndef TYPRA_LINUX_TARGETS_X11_X11IO_H
#define TYPRA_LINUX_TARGETS_X11_X11IO_H

#include <stddef.h>
#include <stdint.h>

#include "linux/io/peerio.h"
#include "linux/targets/x11/xdisplay.h"

namespace typra {

// What connecting to an X server found, for its cookie and the diagnostic.
struct x_connection {
	long long deadline = 0;  // of every send and receive, in ms of now_ms()
	bool loopback = false;   // TCP to this machine
	uint16_t family = 0;     // the cookie's family for TCP elsewhere (xauthority.h)
	uint8_t address[16] = {};
	size_t address_len = 0;
	char peer[16] = {};    // a local socket's listener (/proc/PID/comm), "" unknown
	char where[112] = {};  // what was tried, for the diagnostic
};

// A connection to an X server, behind an interface so it can be faked in
// tests. Errors are errno values; ETIMEDOUT once c.deadline passed.
class x11_io {
public:
	// Connects to the server of d: on this machine Linux's abstract socket
	// @/tmp/.X11-unix/XN, then the file; elsewhere TCP port 6000 + N at an
	// address, looking up no names ("localhost" is 127.0.0.1); a local
	// listener's name into c.peer. 0, ETIMEDOUT, EAFNOSUPPORT for a host
	// name, or errno.
	virtual int connect(const x_display& d, x_connection& c) = 0;
	// All n bytes: 0, ETIMEDOUT, or errno (EPIPE once the server is gone).
	virtual int send(const uint8_t* p, size_t n) = 0;
	// Exactly n bytes: 0, ETIMEDOUT, ECONNRESET when the server closed
	// first, or errno.
	virtual int receive(uint8_t* p, size_t n) = 0;
	// Reads n bytes and drops them: as receive.
	virtual int skip(size_t n) = 0;
	virtual void close() = 0;

protected:
	~x11_io() = default;
};

// The real sockets.
class system_x11 final : public x11_io {
public:
	int connect(const x_display& d, x_connection& c) override;
	int send(const uint8_t* p, size_t n) override;
	int receive(uint8_t* p, size_t n) override;
	int skip(size_t n) override;
	void close() override;

private:
	int connect_local(const x_display& d, x_connection& c);
	int fill();
	int take(uint8_t* p, size_t n);
	int fd_ = -1;
	long long deadline_ = 0;
	system_peer peers_;
	// What came beyond the last receive.
	uint8_t in_[4096] = {};
	size_t start_ = 0;
	size_t end_ = 0;
};

}  // namespace typra

#endif
