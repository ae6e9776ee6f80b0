/*
 * Marshals and reads D-Bus values. The writer goes on counting past the end of its buffer but
 * copies nothing there, so a caller can write a whole message and ask ok() once. The reader
 * returns false for a value that doesn't fit, though at_ may by then have passed its padding or
 * length.
 */
#include "linux/io/dbuswire.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

void dbus_writer::align(size_t n)
{
	static const uint8_t zeros[8] = {};
	if (used_ % n)
		bytes(zeros, n - (used_ % n));
}

void dbus_writer::byte(uint8_t b)
{
	if (used_ < size_)
		buf_[used_] = b;
	++used_;
}

void dbus_writer::put32(size_t at, uint32_t v)
{
	if (at <= size_ && size_ - at >= 4)
		wire_put_u32(buf_ + at, v);
}

void dbus_writer::u32(uint32_t v)
{
	align(4);
	uint8_t b[4];
	wire_put_u32(b, v);
	bytes(b, sizeof b);
}

void dbus_writer::string(const char* s)
{
	const size_t n = strlen(s);
	u32(static_cast<uint32_t>(n));
	bytes(s, n + 1);
}

void dbus_writer::signature(const char* s)
{
	const size_t n = strlen(s);
	byte(static_cast<uint8_t>(n));
	bytes(s, n + 1);
}

void dbus_writer::bytes(const void* p, size_t n)
{
	// A body of none may come as a null pointer.
	if (n > 0 && used_ <= size_ && n <= size_ - used_)
		memcpy(buf_ + used_, p, n);
	// Counted even when nothing was copied: used_ beyond size_ is what makes ok() false.
	used_ += n;
}

dbus_writer::array dbus_writer::begin(size_t element_align)
{
	u32(0);
	// The length's place is kept for end(); start comes after the padding, which D-Bus leaves out
	// of an array's length.
	array a{used_ - 4, 0};
	align(element_align);
	a.start = used_;
	return a;
}

void dbus_writer::end(const array& a)
{
	put32(a.length_at, static_cast<uint32_t>(used_ - a.start));
}

bool dbus_reader::align(size_t a)
{
	// Rounds up: at_ 5 with a 4 gives 8 / 4 * 4 = 8.
	at_ = (at_ + a - 1) / a * a;
	return at_ <= n_;
}

bool dbus_reader::u32(uint32_t& v)
{
	if (!align(4) || at_ + 4 > n_)
		return false;
	v = wire_u32(p_ + at_, little_);
	at_ += 4;
	return true;
}

bool dbus_reader::byte(uint8_t& b)
{
	if (at_ >= n_)
		return false;
	b = p_[at_++];
	return true;
}

bool dbus_reader::text(size_t n, char* out, size_t size)
{
	if (at_ + n + 1 > n_ || p_[at_ + n] != 0 || (out && !wire_text(p_ + at_, n, out, size)))
		return false;
	at_ += n + 1;
	return true;
}

bool dbus_reader::string(char* out, size_t size)
{
	uint32_t n = 0;
	return u32(n) && text(n, out, size);
}

bool dbus_reader::signature(char* out, size_t size)
{
	uint8_t n = 0;
	return byte(n) && text(n, out, size);
}

}  // namespace typra
