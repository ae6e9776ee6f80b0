/*
 * Carries bus traffic over one unix socket, whose descriptor fd_ holds from a successful connect()
 * until close().
 */
#include "linux/io/dbusio.h"

#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include "linux/io/deadline.h"
#include "linux/io/socket.h"

namespace typra {

int system_dbus::connect(const char* name, bool abstract)
{
	fd_ = unix_connect(name, abstract);
	if (fd_ >= 0)
		return 0;
	// A failed unix_connect leaves a negated errno in fd_; it goes out positive, and -1 keeps
	// close() from touching it.
	const int error = -fd_;
	fd_ = -1;
	return error;
}

long system_dbus::send(const uint8_t* p, size_t n, long long deadline)
{
	return send_some(fd_, p, n, deadline);
}

long system_dbus::receive(uint8_t* p, size_t n, long long deadline)
{
	return receive_some(fd_, p, n, deadline);
}

long long system_dbus::now()
{
	return now_ms();
}

unsigned system_dbus::uid()
{
	return static_cast<unsigned>(geteuid());
}

void system_dbus::close()
{
	if (fd_ >= 0)
		::close(fd_);
	fd_ = -1;
}

}  // namespace typra
