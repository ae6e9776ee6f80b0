#ifndef TYPRA_LINUX_TARGETS_X11_X11IOFAKE_H
#define TYPRA_LINUX_TARGETS_X11_X11IOFAKE_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "linux/targets/x11/x11io.h"

// A scripted X server: records what typra connects to and sends, and
// answers from a string of bytes; past its end a receive is late.
class fake_x11 final : public typra::x11_io {
public:
	int connect_error = 0;
	const char* peer = "Xorg";  // the local socket's listener
	std::string connected;
	std::string sent;
	std::string replies;
	size_t at = 0;
	bool closed = false;

	int connect(const typra::x_display& d, typra::x_connection& c) override
	{
		connected = d.local ? "local " + std::to_string(d.number) : std::string(d.host);
		std::strncpy(c.where, "/tmp/.X11-unix/X0", sizeof c.where - 1);
		std::strncpy(c.peer, peer, sizeof c.peer - 1);
		return connect_error;
	}
	int send(const uint8_t* p, size_t n) override
	{
		sent.append(reinterpret_cast<const char*>(p), n);
		return 0;
	}
	int receive(uint8_t* p, size_t n) override
	{
		if (replies.size() - at < n)
			return ETIMEDOUT;
		replies.copy(reinterpret_cast<char*>(p), n, at);
		at += n;
		return 0;
	}
	int skip(size_t n) override
	{
		if (replies.size() - at < n)
			return ETIMEDOUT;
		at += n;
		return 0;
	}
	void close() override { closed = true; }
};

#endif
