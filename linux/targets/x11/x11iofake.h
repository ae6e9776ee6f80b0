#ifndef TYPRA_LINUX_TARGETS_X11_X11IOFAKE_H
#define TYPRA_LINUX_TARGETS_X11_X11IOFAKE_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xprotocol.h"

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
		const size_t from = at;
		const int error = skip(n);
		if (error == 0)
			replies.copy(reinterpret_cast<char*>(p), n, from);
		return error;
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

// A 16-bit number at s[at] in this machine's order, as a server answers.
inline void x_put16(std::string& s, size_t at, unsigned v)
{
	const auto w = static_cast<uint16_t>(v);
	std::memcpy(&s[at], &w, 2);
}

// A setup reply as a server sends it: status, major version and what
// follows, padded: a success's fixed part (with max_request) and its vendor
// text, or a refusal's reason.
inline std::string x_setup_reply(
	uint8_t status, unsigned major, const std::string& text, unsigned max_request)
{
	const size_t fixed = status == typra::setup_success ? 32 : 0;
	const size_t follows = fixed + ((text.size() + 3) & ~size_t{3});
	std::string s(8 + follows, '\0');
	s[0] = static_cast<char>(status);
	x_put16(s, 2, major);
	x_put16(s, 6, static_cast<unsigned>(follows / 4));
	if (status == typra::setup_failed)
		s[1] = static_cast<char>(text.size());
	if (status == typra::setup_success) {
		x_put16(s, 24, static_cast<unsigned>(text.size()));
		x_put16(s, 26, max_request);
	}
	s.replace(8 + fixed, text.size(), text);
	return s;
}

#endif
