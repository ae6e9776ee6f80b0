#include "linux/io/socket.h"

#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <string.h>
#include <sys/un.h>
#include <unistd.h>

#include "linux/io/deadline.h"

namespace typra {

int connectwithin(const sockaddr* addr, socklen_t len, long long deadline)
{
	const int fd = socket(addr->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -errno;
	if (connect(fd, addr, len) == 0)
		return fd;
	int error = errno;
	// A local stream socket connects at once or fails (EAGAIN is a full
	// backlog); only a network one is still in progress.
	if (error == EINPROGRESS) {
		error = waitready(fd, POLLOUT, deadline);
		socklen_t elen = sizeof error;
		if (error == 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &elen) != 0)
			error = errno;
		if (error == 0)
			return fd;
	}
	close(fd);
	return -error;
}

int unixconnect(const char* name, bool abstract)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	const size_t len = strlen(name);
	const size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
	if (len + offset >= sizeof addr.sun_path)
		return -ENAMETOOLONG;
	memcpy(addr.sun_path + offset, name, len);
	// An abstract name is exactly its bytes; a path ends in its NUL.
	const socklen_t size = static_cast<socklen_t>(
		offsetof(sockaddr_un, sun_path) + offset + len + (abstract ? 0 : 1));
	return connectwithin(reinterpret_cast<const sockaddr*>(&addr), size, 0);
}

long sendsome(int fd, const void* data, size_t n, long long deadline)
{
	for (;;) {
		// MSG_NOSIGNAL: a socket closed under us is EPIPE, not SIGPIPE.
		const ssize_t k = send(fd, data, n, MSG_NOSIGNAL);
		if (k >= 0)
			return k;
		if (errno != EAGAIN && errno != EINTR)
			return -errno;
		const int error = waitready(fd, POLLOUT, deadline);
		if (error != 0)
			return -error;
	}
}

long receivesome(int fd, void* data, size_t n, long long deadline)
{
	for (;;) {
		const ssize_t k = recv(fd, data, n, 0);
		if (k >= 0)
			return k;
		if (errno != EAGAIN && errno != EINTR)
			return -errno;
		const int error = waitready(fd, POLLIN, deadline);
		if (error != 0)
			return -error;
	}
}

int sendall(int fd, const void* data, size_t n, long long deadline)
{
	const char* p = static_cast<const char*>(data);
	while (n > 0) {
		const long k = sendsome(fd, p, n, deadline);
		if (k < 0)
			return static_cast<int>(-k);
		p += k;
		n -= static_cast<size_t>(k);
	}
	return 0;
}

int receiveall(int fd, void* data, size_t n, long long deadline)
{
	char* p = static_cast<char*>(data);
	while (n > 0) {
		const long k = receivesome(fd, p, n, deadline);
		if (k < 0)
			return static_cast<int>(-k);
		if (k == 0)
			return ECONNRESET;
		p += k;
		n -= static_cast<size_t>(k);
	}
	return 0;
}

int peerpid(int fd)
{
	ucred cred{};
	socklen_t len = sizeof cred;
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
		return -errno;
	return cred.pid;
}

}  // namespace typra
