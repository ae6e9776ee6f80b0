#ifndef TYPRA_LINUX_IO_DBUSIOFAKE_H
#define TYPRA_LINUX_IO_DBUSIOFAKE_H

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "linux/io/dbus.h"
#include "linux/io/dbusio.h"

// A scripted bus: records what typra connects to and sends, and answers
// from a list of chunks; -errno chunks stand for a failing receive.
class fake_bus final : public typra::dbus_io {
public:
	int connect_error = 0;
	std::string connected;
	std::string sent;
	std::vector<std::string> replies;
	int received = 0;
	int connects = 0;
	bool closed = false;

	int connect(const char* name, bool abstract) override
	{
		++connects;
		closed = false;
		connected = std::string(abstract ? "@" : "") + name;
		return connect_error;
	}
	long send(const uint8_t* p, size_t n, long long) override
	{
		sent.append(reinterpret_cast<const char*>(p), n);
		return static_cast<long>(n);
	}
	long receive(uint8_t* p, size_t n, long long) override
	{
		if (received >= static_cast<int>(replies.size()))
			return -ETIMEDOUT;
		const std::string& r = replies[received++];
		if (r.size() > 1 && r[0] == '-')
			return std::stol(r);
		const size_t k = r.size() < n ? r.size() : n;
		r.copy(reinterpret_cast<char*>(p), k);
		return static_cast<long>(k);
	}
	long long now() override { return 0; }
	unsigned uid() override { return 1000; }
	void close() override { closed = true; }
};

// A message from the bus: a method return or error to serial, or a signal,
// with a body of that signature.
inline std::string from_bus(uint8_t type, uint32_t reply_to, const char* error,
	const char* signature, const std::string& body)
{
	uint8_t out[1024];
	typra::dbus_writer w(out, sizeof out);
	w.byte('l');
	w.byte(type);
	w.byte(0);
	w.byte(1);
	w.u32(static_cast<uint32_t>(body.size()));
	w.u32(7);
	const auto fields = w.begin(8);
	if (reply_to) {
		w.align(8);
		w.byte(5);
		w.signature("u");
		w.u32(reply_to);
	}
	if (error) {
		w.align(8);
		w.byte(4);
		w.signature("s");
		w.string(error);
	}
	if (signature) {
		w.align(8);
		w.byte(8);
		w.signature("g");
		w.signature(signature);
	}
	if (type == typra::dbus_signal) {
		w.align(8);
		w.byte(3);
		w.signature("s");
		w.string("NameAcquired");
	}
	w.end(fields);
	w.align(8);
	w.bytes(body.data(), body.size());
	return std::string(reinterpret_cast<const char*>(out), w.used());
}

// The same with a string for its body, or none.
inline std::string from_bus(
	uint8_t type, uint32_t reply_to, const char* error = nullptr, const char* text = nullptr)
{
	uint8_t body[256] = {};
	typra::dbus_writer b(body, sizeof body);
	if (text)
		b.string(text);
	return from_bus(type, reply_to, error, text ? "s" : nullptr,
		std::string(reinterpret_cast<const char*>(body), b.used()));
}

// A variant holding a 32-bit value of type ('i', 'u' or 'b'), as a reply's body.
inline std::string variant_int(uint32_t v, const char* type = "i")
{
	uint8_t body[16];
	typra::dbus_writer b(body, sizeof body);
	b.signature(type);
	b.u32(v);
	return std::string(reinterpret_cast<const char*>(body), b.used());
}

inline const std::string auth_ok = "OK 1234deadbeef\r\n";

#endif
