#include "linux/targets/sway/sway.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "linux/io/deadline.h"
#include "linux/io/socket.h"

namespace typra {

namespace {

int sendall(int fd, const char* data, size_t n, long long deadline)
{
	while (n > 0) {
		// MSG_NOSIGNAL: a socket closed under us is EPIPE, not SIGPIPE.
		const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
		if (sent > 0) {
			data += sent;
			n -= static_cast<size_t>(sent);
			continue;
		}
		if (sent < 0 && errno != EAGAIN && errno != EINTR)
			return errno;
		const int error = waitready(fd, POLLOUT, deadline);
		if (error != 0)
			return error;
	}
	return 0;
}

int recvall(int fd, char* data, size_t n, long long deadline)
{
	while (n > 0) {
		const ssize_t got = recv(fd, data, n, 0);
		if (got > 0) {
			data += got;
			n -= static_cast<size_t>(got);
			continue;
		}
		if (got == 0)
			return ECONNRESET;
		if (errno != EAGAIN && errno != EINTR)
			return errno;
		const int error = waitready(fd, POLLIN, deadline);
		if (error != 0)
			return error;
	}
	return 0;
}

int talk(int fd, const char* request, size_t n, char* reply, size_t size, size_t& len,
	uint32_t& type)
{
	const long long deadline = nowms() + swaydeadline;
	int error = sendall(fd, request, n, deadline);
	char header[i3headersize];
	if (error == 0)
		error = recvall(fd, header, sizeof header, deadline);
	if (error != 0)
		return error;
	uint32_t length = 0;
	if (!i3header(header, length, type))
		return EPROTO;
	if (length >= size)
		return EMSGSIZE;
	error = recvall(fd, reply, length, deadline);
	if (error != 0)
		return error;
	reply[length] = '\0';
	len = length;
	return 0;
}

}  // namespace

int systemi3::exchange(const char* path, const char* request, size_t n, char* reply, size_t size,
	size_t& len, uint32_t& type)
{
	const int fd = unixconnect(path);
	if (fd < 0)
		return -fd;
	const int error = talk(fd, request, n, reply, size, len, type);
	close(fd);
	return error;
}

}  // namespace typra
