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
	for (int i = 0; i < 4; ++i)
		if (at + i < size_)
			buf_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void dbus_writer::u32(uint32_t v)
{
	align(4);
	const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
		static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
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
	used_ += n;
}

dbus_writer::array dbus_writer::begin(size_t element_align)
{
	u32(0);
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
	at_ = (at_ + a - 1) / a * a;
	return at_ <= n_;
}

bool dbus_reader::u32(uint32_t& v)
{
	if (!align(4) || at_ + 4 > n_)
		return false;
	const uint8_t* b = p_ + at_;
	v = little_ ? b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24
		    : b[3] | b[2] << 8 | b[1] << 16 | static_cast<uint32_t>(b[0]) << 24;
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

bool dbus_reader::bytes(void* out, size_t n)
{
	if (at_ > n_ || n > n_ - at_)
		return false;
	memcpy(out, p_ + at_, n);
	at_ += n;
	return true;
}

bool dbus_reader::text(size_t n, char* out, size_t size)
{
	if (at_ + n + 1 > n_ || p_[at_ + n] != 0)
		return false;
	// The wire format allows no NUL inside a string: one there is not read
	// as a shorter string.
	if (out && memchr(p_ + at_, 0, n) != nullptr)
		return false;
	if (out && size) {
		const size_t k = n < size - 1 ? n : size - 1;
		memcpy(out, p_ + at_, k);
		out[k] = '\0';
	}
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
