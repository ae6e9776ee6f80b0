#include "linux/targets/x11/x11io.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "linux/io/deadline.h"
#include "linux/io/socket.h"
#include "linux/session/peerio.h"
#include "linux/targets/x11/xauthority.h"

namespace typra {

namespace {

// X11 display N listens on TCP port 6000 + N (X Window System Protocol, "Connection Setup").
constexpr int xtcpport = 6000;

// A connected socket that waited no longer than the deadline, or -errno.
int connectwithin(const sockaddr* addr, socklen_t len, long long deadline)
{
	const int fd = socket(addr->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -errno;
	if (connect(fd, addr, len) == 0)
		return fd;
	int error = errno;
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

int connectlocal(const xdisplay& d, xconnection& c)
{
	static_cast<void>(snprintf(c.where, sizeof c.where, "/tmp/.X11-unix/X%d", d.number));
	int fd = abstractconnect(c.where);
	if (fd < 0 && fd != -EAGAIN)
		fd = unixconnect(c.where);
	if (fd < 0)
		return fd;
	// Who listens: Xwayland, or a Wayland compositor that started it.
	const int pid = peerpid(fd);
	c.peeruid = peeruid(fd);
	systempeer io;
	if (pid > 0 && io.comm(pid, c.peer, sizeof c.peer) != 0)
		c.peer[0] = '\0';
	return fd;
}

int connecttcp(const xdisplay& d, xconnection& c)
{
	const int port = xtcpport + d.number;
	static_cast<void>(snprintf(c.where, sizeof c.where, "%s port %d", d.host, port));
	sockaddr_in in4{};
	in4.sin_family = AF_INET;
	in4.sin_port = htons(static_cast<uint16_t>(port));
	sockaddr_in6 in6{};
	in6.sin6_family = AF_INET6;
	in6.sin6_port = in4.sin_port;
	if (strcmp(d.host, "localhost") == 0)
		in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	else if (inet_pton(AF_INET, d.host, &in4.sin_addr) != 1) {
		if (inet_pton(AF_INET6, d.host, &in6.sin6_addr) != 1)
			return -EAFNOSUPPORT;
		c.loopback = IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr);
		const bool mapped = IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr);
		c.family = mapped ? familyinternet : familyinternet6;
		c.addresslen = mapped ? 4 : 16;
		memcpy(c.address, in6.sin6_addr.s6_addr + (mapped ? 12 : 0), c.addresslen);
		c.loopback = c.loopback || (mapped && c.address[0] == 127);
		return connectwithin(
			reinterpret_cast<const sockaddr*>(&in6), sizeof in6, c.deadline);
	}
	c.family = familyinternet;
	c.addresslen = 4;
	memcpy(c.address, &in4.sin_addr, 4);
	c.loopback = c.address[0] == 127;
	return connectwithin(reinterpret_cast<const sockaddr*>(&in4), sizeof in4, c.deadline);
}

}  // namespace

int xconnect(const xdisplay& d, xconnection& c)
{
	const int fd = d.local ? connectlocal(d, c) : connecttcp(d, c);
	if (fd < 0)
		return -fd;
	c.fd = fd;
	return 0;
}

int xsend(xconnection& c, const uint8_t* p, size_t n)
{
	while (n > 0) {
		// MSG_NOSIGNAL: a server gone mid-request is EPIPE, not SIGPIPE.
		const ssize_t sent = send(c.fd, p, n, MSG_NOSIGNAL);
		if (sent > 0) {
			p += sent;
			n -= static_cast<size_t>(sent);
			continue;
		}
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent < 0 && errno != EAGAIN)
			return errno;
		const int error = waitready(c.fd, POLLOUT, c.deadline);
		if (error)
			return error;
	}
	return 0;
}

namespace {

// Whatever the server has sent, up to room bytes, into into: how many, or
// -errno (-ECONNRESET when it closed), waiting within the deadline.
ssize_t receivesome(const xconnection& c, uint8_t* into, size_t room)
{
	for (;;) {
		const ssize_t got = recv(c.fd, into, room, 0);
		if (got > 0)
			return got;
		if (got == 0)
			return -ECONNRESET;
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN)
			return -errno;
		const int error = waitready(c.fd, POLLIN, c.deadline);
		if (error)
			return -error;
	}
}

}  // namespace

int xreceive(xconnection& c, uint8_t* p, size_t n)
{
	while (n > 0) {
		if (c.start < c.end) {
			const size_t take = n < c.end - c.start ? n : c.end - c.start;
			memcpy(p, c.in + c.start, take);
			c.start += take;
			p += take;
			n -= take;
			continue;
		}
		// A large read goes straight to p; small ones take what else came.
		const bool direct = n >= sizeof c.in;
		const ssize_t got = receivesome(c, direct ? p : c.in, direct ? n : sizeof c.in);
		if (got < 0)
			return static_cast<int>(-got);
		if (direct) {
			p += got;
			n -= static_cast<size_t>(got);
		} else {
			c.start = 0;
			c.end = static_cast<size_t>(got);
		}
	}
	return 0;
}

void xclose(xconnection& c)
{
	if (c.fd >= 0)
		close(c.fd);
	c.fd = -1;
}

}  // namespace typra
