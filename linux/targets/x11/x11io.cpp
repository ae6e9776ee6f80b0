/*
 * Carries the byte stream to an X server over a Unix socket or TCP. connect must come first: it
 * stores the deadline and the socket that send and the reads then share, and notes in the
 * x_connection where it went and what is known of the other end. Reads pass through the buffer
 * in_, which fill loads and take empties; receive and skip are both take, with and without a
 * destination. Errors leave the public methods as positive errno values.
 */
#include "linux/targets/x11/x11io.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "linux/io/peerio.h"
#include "linux/io/socket.h"
#include "linux/targets/x11/xauthority.h"
#include "linux/targets/x11/xdisplay.h"
#include "text/text.h"

namespace typra {

namespace {

// X11 display N listens on TCP port 6000 + N (X Window System Protocol, "Connection Setup").
constexpr int x_tcp_port = 6000;

int connect_tcp(const x_display& d, x_connection& c)
{
	const int port = x_tcp_port + d.number;
	// Written before any attempt, so a failed connect can still say where it was going.
	text out(c.where, sizeof c.where);
	out.add(d.host);
	out.add(" port ");
	out.number(static_cast<unsigned>(port));
	sockaddr_in in4{};
	in4.sin_family = AF_INET;
	in4.sin_port = htons(static_cast<uint16_t>(port));
	sockaddr_in6 in6{};
	in6.sin6_family = AF_INET6;
	in6.sin6_port = in4.sin_port;
	if (strcmp(d.host, "localhost") == 0) {
		in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	} else if (inet_pton(AF_INET, d.host, &in4.sin_addr) != 1) {
		if (inet_pton(AF_INET6, d.host, &in6.sin6_addr) != 1)
			return -EAFNOSUPPORT;
		// An IPv4 address in IPv6 clothing is kept as IPv4, as its cookie is.
		const bool mapped = IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr);
		c.family = mapped ? family_internet : family_internet_6;
		c.address_len = mapped ? 4 : 16;
		memcpy(c.address, in6.sin6_addr.s6_addr + (mapped ? 12 : 0), c.address_len);
		c.loopback =
			IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr) || (mapped && c.address[0] == 127);
		return connect_within(
			reinterpret_cast<const sockaddr*>(&in6), sizeof in6, c.deadline);
	}
	c.family = family_internet;
	c.address_len = 4;
	memcpy(c.address, &in4.sin_addr, 4);
	c.loopback = c.address[0] == 127;
	return connect_within(reinterpret_cast<const sockaddr*>(&in4), sizeof in4, c.deadline);
}

}  // namespace

int system_x11::connect_local(const x_display& d, x_connection& c)
{
	text out(c.where, sizeof c.where);
	out.add("/tmp/.X11-unix/X");
	out.number(static_cast<unsigned>(d.number));
	int fd = unix_connect(c.where, true);
	// -EAGAIN from the first try is final; any other failure tries the same name again without the
	// flag.
	if (fd < 0 && fd != -EAGAIN)
		fd = unix_connect(c.where);
	const int pid = fd >= 0 ? peer_pid(fd) : 0;
	if (pid > 0 && peers_.comm(pid, c.peer, sizeof c.peer) != 0)
		c.peer[0] = '\0';
	return fd;
}

int system_x11::connect(const x_display& d, x_connection& c)
{
	deadline_ = c.deadline;
	// Empties the buffer, so bytes left from an earlier connection are not read as this server's.
	start_ = 0;
	end_ = 0;
	const int fd = d.local ? connect_local(d, c) : connect_tcp(d, c);
	if (fd < 0)
		return -fd;
	fd_ = fd;
	return 0;
}

int system_x11::send(const uint8_t* p, size_t n)
{
	return send_all(fd_, p, n, deadline_);
}

// Reads what the server sent into in_: 0, or an error as receive's.
int system_x11::fill()
{
	const long got = receive_some(fd_, in_, sizeof in_, deadline_);
	if (got < 0)
		return static_cast<int>(-got);
	// The server closed its end. Returning 0 here would leave the buffer empty and make take loop
	// forever.
	if (got == 0)
		return ECONNRESET;
	// Overwrites the buffer from its start, so fill may run just when start_ equals end_.
	start_ = 0;
	end_ = static_cast<size_t>(got);
	return 0;
}

// n bytes of what the server sent into p, or dropped when p is null.
int system_x11::take(uint8_t* p, size_t n)
{
	// Replies need not match reads: for 32 bytes with 8 buffered, it copies 8, fills, then copies
	// 24. On an error p may already hold the first part.
	while (n > 0) {
		if (start_ == end_) {
			const int error = fill();
			if (error)
				return error;
		}
		const size_t k = n < end_ - start_ ? n : end_ - start_;
		if (p) {
			memcpy(p, in_ + start_, k);
			p += k;
		}
		start_ += k;
		n -= k;
	}
	return 0;
}

int system_x11::receive(uint8_t* p, size_t n)
{
	return take(p, n);
}

int system_x11::skip(size_t n)
{
	return take(nullptr, n);
}

void system_x11::close()
{
	if (fd_ >= 0)
		::close(fd_);
	// Makes a second close do nothing, instead of closing a descriptor number that has since been
	// reused.
	fd_ = -1;
}

}  // namespace typra
