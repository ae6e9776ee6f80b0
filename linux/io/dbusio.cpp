#include "linux/io/dbus.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "linux/io/deadline.h"

namespace typra {

namespace {}  // namespace

int dbussocket::connect(const char* name, bool abstract)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	const size_t len = strlen(name);
	const size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
	if (len + offset >= sizeof addr.sun_path)
		return ENAMETOOLONG;
	memcpy(addr.sun_path + offset, name, len);
	fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd_ < 0)
		return errno;
	const socklen_t size = static_cast<socklen_t>(
		offsetof(sockaddr_un, sun_path) + offset + len + (abstract ? 0 : 1));
	// A local stream socket connects at once or fails: EAGAIN is a full backlog.
	if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), size) != 0) {
		const int error = errno;
		close();
		return error;
	}
	return 0;
}

long dbussocket::send(const uint8_t* p, size_t n, long long deadline)
{
	for (;;) {
		const ssize_t k = ::send(fd_, p, n, MSG_NOSIGNAL);
		if (k >= 0)
			return k;
		if (errno != EAGAIN && errno != EINTR)
			return -errno;
		const int r = -waitready(fd_, POLLOUT, deadline);
		if (r < 0)
			return r;
	}
}

long dbussocket::receive(uint8_t* p, size_t n, long long deadline)
{
	for (;;) {
		const ssize_t k = ::recv(fd_, p, n, 0);
		if (k >= 0)
			return k;
		if (errno != EAGAIN && errno != EINTR)
			return -errno;
		const int r = -waitready(fd_, POLLIN, deadline);
		if (r < 0)
			return r;
	}
}

long long dbussocket::now()
{
	return nowms();
}

unsigned dbussocket::uid()
{
	return static_cast<unsigned>(geteuid());
}

void dbussocket::close()
{
	if (fd_ >= 0)
		::close(fd_);
	fd_ = -1;
}

busoutcome sessionbus(const dbuscall& c)
{
	dbussocket bus;
	return dbusexchange(
		bus, getenv("DBUS_SESSION_BUS_ADDRESS"), getenv("XDG_RUNTIME_DIR"), c, busdeadline);
}

}  // namespace typra
