#ifndef TYPRA_LINUX_IO_DBUSWIRE_H
#define TYPRA_LINUX_IO_DBUSWIRE_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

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
	bool bytes(void* out, size_t n);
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
