#include "linux/io/socket.h"

#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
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

namespace {

// Retries io (a send or recv) until it moves bytes, the socket fails, or
// the deadline passes waiting for events.
template <class op> long whenready(int fd, short events, long long deadline, op io)
{
	for (;;) {
		const ssize_t k = io();
		if (k >= 0)
			return k;
		if (errno != EAGAIN && errno != EINTR)
			return -errno;
		const int error = waitready(fd, events, deadline);
		if (error != 0)
			return -error;
	}
}

// Repeats some (sendsome or receivesome over what is left) until n bytes
// have moved.
template <class op> int whole(size_t n, op some)
{
	for (size_t done = 0; done < n;) {
		const long k = some(done);
		if (k < 0)
			return static_cast<int>(-k);
		if (k == 0)
			return ECONNRESET;  // only a receive moves nothing: the peer closed
		done += static_cast<size_t>(k);
	}
	return 0;
}

}  // namespace

long sendsome(int fd, const void* data, size_t n, long long deadline)
{
	// MSG_NOSIGNAL: a socket closed under us is EPIPE, not SIGPIPE.
	return whenready(fd, POLLOUT, deadline, [&] { return send(fd, data, n, MSG_NOSIGNAL); });
}

long receivesome(int fd, void* data, size_t n, long long deadline)
{
	return whenready(fd, POLLIN, deadline, [&] { return recv(fd, data, n, 0); });
}

int sendall(int fd, const void* data, size_t n, long long deadline)
{
	const char* p = static_cast<const char*>(data);
	return whole(n, [&](size_t done) { return sendsome(fd, p + done, n - done, deadline); });
}

int receiveall(int fd, void* data, size_t n, long long deadline)
{
	char* p = static_cast<char*>(data);
	return whole(n, [&](size_t done) { return receivesome(fd, p + done, n - done, deadline); });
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
