#include "linux/io/socket.h"

#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "linux/io/deadline.h"

namespace typra {

int connect_within(const sockaddr* addr, socklen_t len, long long deadline)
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
		error = wait_ready(fd, POLLOUT, deadline);
		socklen_t error_len = sizeof error;
		if (error == 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_len) != 0)
			error = errno;
		if (error == 0)
			return fd;
	}
	close(fd);
	return -error;
}

int unix_connect(const char* name, bool abstract)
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
	return connect_within(reinterpret_cast<const sockaddr*>(&addr), size, 0);
}

namespace {

// Retries io (a send or recv) until it moves bytes, the socket fails, or
// the deadline passes waiting for events.
template <class op> long when_ready(int fd, short events, long long deadline, op io)
{
	for (;;) {
		const long k = io();
		if (k >= 0)
			return k;
		if (errno != EAGAIN && errno != EINTR)
			return -errno;
		const int error = wait_ready(fd, events, deadline);
		if (error != 0)
			return -error;
	}
}

// Repeats some (send_some or receive_some over what is left) until n bytes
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

long send_some(int fd, const void* data, size_t n, long long deadline)
{
	// MSG_NOSIGNAL: a socket closed under us is EPIPE, not SIGPIPE.
	return when_ready(fd, POLLOUT, deadline, [&] { return send(fd, data, n, MSG_NOSIGNAL); });
}

long receive_some(int fd, void* data, size_t n, long long deadline)
{
	return when_ready(fd, POLLIN, deadline, [&] { return recv(fd, data, n, 0); });
}

int send_all(int fd, const void* data, size_t n, long long deadline)
{
	const char* p = static_cast<const char*>(data);
	return whole(n, [&](size_t done) { return send_some(fd, p + done, n - done, deadline); });
}

int receive_all(int fd, void* data, size_t n, long long deadline)
{
	char* p = static_cast<char*>(data);
	return whole(
		n, [&](size_t done) { return receive_some(fd, p + done, n - done, deadline); });
}

int peer_pid(int fd)
{
	ucred cred{};
	socklen_t len = sizeof cred;
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
		return -errno;
	return cred.pid;
}

}  // namespace typra
