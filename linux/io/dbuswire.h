#ifndef TYPRA_LINUX_IO_DBUSWIRE_H
#define TYPRA_LINUX_IO_DBUSWIRE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

// A 32-bit value at p in a message's byte order.
inline uint32_t wire_u32(const uint8_t* p, bool little)
{
	return little ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24
		      : p[3] | p[2] << 8 | p[1] << 16 | static_cast<uint32_t>(p[0]) << 24;
}

// v at p as typra writes every message: little-endian.
inline void wire_put_u32(uint8_t* p, uint32_t v)
{
	p[0] = static_cast<uint8_t>(v);
	p[1] = static_cast<uint8_t>(v >> 8);
	p[2] = static_cast<uint8_t>(v >> 16);
	p[3] = static_cast<uint8_t>(v >> 24);
}

// A string's n bytes at p into out, cut to size and NUL-terminated; false
// when one of them is a NUL (the wire format allows none inside a string:
// one there is not read as a shorter string).
inline bool wire_text(const uint8_t* p, size_t n, char* out, size_t size)
{
	if (memchr(p, 0, n) != nullptr)
		return false;
	if (size > 0) {
		const size_t k = n < size - 1 ? n : size - 1;
		memcpy(out, p, k);
		out[k] = '\0';
	}
	return true;
}

// Marshals values in D-Bus's little-endian wire format into a fixed buffer.
// Alignment is from the buffer's start, so a body marshalled on its own
// lines up as it will after an 8-aligned header.
class dbus_writer {
public:
	dbus_writer(uint8_t* buf, size_t size) : buf_(buf), size_(size) {}
	void align(size_t n);
	void byte(uint8_t b);
	void u32(uint32_t v);
	void string(const char* s);  // also an object path
	void signature(const char* s);
	void bytes(const void* p, size_t n);  // the contents of an ay, without its length
	// An array: its length, then padding to the elements' alignment; end()
	// fills in the length.
	struct array {
		size_t length_at;
		size_t start;
	};
	array begin(size_t element_align);
	void end(const array& a);
	size_t used() const { return used_; }
	bool ok() const { return used_ <= size_; }

private:
	void put32(size_t at, uint32_t v);
	uint8_t* buf_;
	size_t size_;
	size_t used_ = 0;
};

// The reply to a method call: its body, copied, to read with dbus_reader.
struct dbus_reply {
	bool little;  // the body's byte order
	char signature[16];
	uint8_t body[128];
	size_t size;
};

// Reads values in D-Bus's wire format; alignment is from p.
class dbus_reader {
public:
	dbus_reader(const uint8_t* p, size_t n, bool little) : p_(p), n_(n), little_(little) {}
	explicit dbus_reader(const dbus_reply& r) : dbus_reader(r.body, r.size, r.little) {}
	bool align(size_t a);
	bool byte(uint8_t& b);
	bool u32(uint32_t& v);
	// A string (also an object path) or signature, copied cut to size
	// (out may be null to skip it: then only its end is checked).
	bool string(char* out, size_t size);
	bool signature(char* out, size_t size);
	size_t at() const { return at_; }
	void seek(size_t at) { at_ = at; }

private:
	bool text(size_t n, char* out, size_t size);
	const uint8_t* p_;
	size_t n_;
	bool little_;
	size_t at_ = 0;
};

}  // namespace typra

#endif
