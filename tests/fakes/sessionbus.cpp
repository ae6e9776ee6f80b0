// Test helper: a session bus that lies, stalls or answers in the other byte
// order, for typra's GNOME and KDE targets.
//   fake_bus path:PATH|abstract:NAME MODE [ERRORNAME MESSAGE]
// MODE: silent     takes connections and never answers
//       ok         answers every method call with a return, little-endian
//       bigendian  the same, big-endian
//       error      answers Hello and GetId, and every other call with the
//                  error ERRORNAME (MESSAGE as its text; \n, \e and \xNN in
//                  both decoded)
// Prints "ready" once listening; serves one connection after another until
// killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fakes/listener.h"

namespace {

std::string decoded(const char* s)
{
	std::string out;
	for (; *s; ++s) {
		if (s[0] == '\\' && s[1] == 'n') {
			out += '\n';
			++s;
		} else if (s[0] == '\\' && s[1] == 'e') {
			out += '\x1b';
			++s;
		} else if (s[0] == '\\' && s[1] == 'x' && s[2] && s[3]) {
			out += static_cast<char>(
				std::strtoul(std::string(s + 2, 2).c_str(), nullptr, 16));
			s += 3;
		} else {
			out += *s;
		}
	}
	return out;
}

// A message in either byte order.
class message {
public:
	explicit message(bool big) : big_(big) {}
	void align(size_t n)
	{
		while (b_.size() % n)
			b_ += '\0';
	}
	void byte(uint8_t v) { b_ += static_cast<char>(v); }
	void u32(uint32_t v)
	{
		align(4);
		for (int i = 0; i < 4; ++i)
			byte(static_cast<uint8_t>(v >> (big_ ? 8 * (3 - i) : 8 * i)));
	}
	void string(const std::string& s)
	{
		u32(static_cast<uint32_t>(s.size()));
		b_ += s;
		b_ += '\0';
	}
	void signature(const char* s)
	{
		byte(static_cast<uint8_t>(std::strlen(s)));
		b_ += s;
		b_ += '\0';
	}
	void put32(size_t at, uint32_t v)
	{
		for (int i = 0; i < 4; ++i)
			b_[at + i] = static_cast<char>(v >> (big_ ? 8 * (3 - i) : 8 * i));
	}
	size_t size() const { return b_.size(); }
	const std::string& bytes() const { return b_; }

private:
	bool big_;
	std::string b_;
};

// A reply to serial: a return with a string, or an error.
std::string reply(bool big, uint32_t serial, const char* error, const std::string& text)
{
	message m(big);
	m.byte(big ? 'B' : 'l');
	m.byte(error ? 3 : 2);
	m.byte(1);  // no reply expected
	m.byte(1);
	m.u32(0);  // body length, below
	m.u32(0x1000 + serial);
	m.u32(0);  // header fields' length, below
	const size_t fields_at = m.size();
	m.align(8);
	m.byte(5);  // REPLY_SERIAL
	m.signature("u");
	m.u32(serial);
	if (error) {
		m.align(8);
		m.byte(4);  // ERROR_NAME
		m.signature("s");
		m.string(error);
	}
	m.align(8);
	m.byte(8);  // SIGNATURE
	m.signature("g");
	m.signature("s");
	m.put32(12, static_cast<uint32_t>(m.size() - fields_at));
	m.align(8);
	const size_t body_at = m.size();
	m.string(text);
	m.put32(4, static_cast<uint32_t>(m.size() - body_at));
	return m.bytes();
}

uint32_t le32(const std::string& b, size_t at)
{
	uint32_t v = 0;
	for (int i = 3; i >= 0; --i)
		v = v << 8 | static_cast<uint8_t>(b[at + i]);
	return v;
}

// The member of a little-endian message (typra sends no other), or "".
std::string member(const std::string& b, size_t fields_end)
{
	size_t at = 16;
	while (at + 8 <= fields_end) {
		const uint8_t code = static_cast<uint8_t>(b[at]);
		const uint8_t sig_len = static_cast<uint8_t>(b[at + 1]);
		const char type = b[at + 2];
		at += 3 + sig_len;
		if (type == 'u' || type == 's' || type == 'o') {
			at = (at + 3) / 4 * 4;
			const uint32_t n = type == 'u' ? 0 : le32(b, at);
			if (type != 'u' && code == 3)
				return b.substr(at + 4, n);
			at += 4 + (type == 'u' ? 0 : n + 1);
		} else if (type == 'g') {
			at += 2 + static_cast<uint8_t>(b[at]);
		} else {
			return "";
		}
		at = (at + 7) / 8 * 8;
	}
	return "";
}

void send_all(int fd, const std::string& s)
{
	size_t done = 0;
	while (done < s.size()) {
		const ssize_t k = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
		if (k <= 0)
			return;
		done += static_cast<size_t>(k);
	}
}

void serve(int fd, const std::string& mode, const char* error_name, const std::string& text)
{
	std::string in;
	bool authed = false;
	bool begun = false;
	char buf[4096];
	for (;;) {
		const ssize_t k = recv(fd, buf, sizeof buf, 0);
		if (k <= 0)
			return;
		if (mode == "silent")
			continue;
		in.append(buf, static_cast<size_t>(k));
		if (!authed) {
			const size_t auth = in.find("AUTH");
			const size_t end = in.find("\r\n", auth == std::string::npos ? 0 : auth);
			if (auth == std::string::npos || end == std::string::npos)
				continue;
			send_all(fd, "OK 0123456789abcdef0123456789abcdef\r\n");
			authed = true;
			in.erase(0, end + 2);
		}
		if (!begun) {
			if (in.size() < 7)
				continue;
			if (in.compare(0, 7, "BEGIN\r\n") != 0)
				return;
			in.erase(0, 7);
			begun = true;
		}
		while (in.size() >= 16) {
			const uint32_t body = le32(in, 4);
			const uint32_t fields = le32(in, 12);
			const size_t body_at = (size_t{16} + fields + 7) / 8 * 8;
			if (in.size() < body_at + body)
				break;
			const uint8_t type = static_cast<uint8_t>(in[1]);
			const uint32_t serial = le32(in, 8);
			const std::string name = member(in, 16 + fields);
			in.erase(0, body_at + body);
			if (type != 1)  // signals get no answer
				continue;
			const bool big = mode == "bigendian";
			const bool bus = name == "Hello" || name == "GetId";
			if (mode == "error" && !bus)
				send_all(fd, reply(false, serial, error_name, text));
			else
				send_all(fd, reply(big, serial, nullptr,
						     name == "Hello" ? ":1.7" : "f00d"));
		}
	}
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 3 || (std::strcmp(argv[2], "error") == 0 && argc != 5)) {
		std::fputs(
			"usage: fake_bus path:PATH|abstract:NAME silent|ok|bigendian|error [NAME "
			"MESSAGE]\n",
			stderr);
		return 2;
	}
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	const std::string where = argv[1];
	const bool abstract = where.rfind("abstract:", 0) == 0;
	const std::string name = where.substr(where.find(':') + 1);
	const size_t offset = abstract ? 1 : 0;
	if (name.size() + offset >= sizeof addr.sun_path) {
		std::fputs("fake_bus: name too long\n", stderr);
		return 2;
	}
	std::memcpy(addr.sun_path + offset, name.data(), name.size());
	const socklen_t len = static_cast<socklen_t>(
		offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));
	const std::string mode = argv[2];
	const std::string error_name = argc == 5 ? decoded(argv[3]) : "";
	const std::string text = argc == 5 ? decoded(argv[4]) : "";
	return listen_and_serve(
		addr, len, "fake_bus", [&](int c) { serve(c, mode, error_name.c_str(), text); });
}
