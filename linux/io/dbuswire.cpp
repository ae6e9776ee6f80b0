#include "linux/io/dbuswire.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

void dbuswriter::align(size_t n)
{
	while (used_ % n)
		byte(0);
}

void dbuswriter::byte(uint8_t b)
{
	if (used_ < size_)
		buf_[used_] = b;
	++used_;
}

void dbuswriter::put32(size_t at, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		if (at + i < size_)
			buf_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void dbuswriter::u32(uint32_t v)
{
	align(4);
	put32(used_, v);
	used_ += 4;
}

void dbuswriter::string(const char* s)
{
	const size_t n = strlen(s);
	u32(static_cast<uint32_t>(n));
	bytes(s, n + 1);
}

void dbuswriter::signature(const char* s)
{
	const size_t n = strlen(s);
	byte(static_cast<uint8_t>(n));
	bytes(s, n + 1);
}

void dbuswriter::bytes(const void* p, size_t n)
{
	const uint8_t* b = static_cast<const uint8_t*>(p);
	for (size_t i = 0; i < n; ++i)
		byte(b[i]);
}

dbuswriter::array dbuswriter::begin(size_t elementalign)
{
	u32(0);
	array a{used_ - 4, 0};
	align(elementalign);
	a.start = used_;
	return a;
}

void dbuswriter::end(const array& a)
{
	put32(a.lengthat, static_cast<uint32_t>(used_ - a.start));
}

bool dbusreader::align(size_t a)
{
	at_ = (at_ + a - 1) / a * a;
	return at_ <= n_;
}

bool dbusreader::u32(uint32_t& v)
{
	if (!align(4) || at_ + 4 > n_)
		return false;
	v = 0;
	for (int i = 0; i < 4; ++i)
		v |= static_cast<uint32_t>(p_[at_ + i]) << (little_ ? 8 * i : 8 * (3 - i));
	at_ += 4;
	return true;
}

bool dbusreader::byte(uint8_t& b)
{
	if (at_ >= n_)
		return false;
	b = p_[at_++];
	return true;
}

bool dbusreader::text(size_t n, char* out, size_t size)
{
	// The wire format allows no NUL inside a string: one there is not read
	// as a shorter string.
	if (at_ + n + 1 > n_ || p_[at_ + n] != 0 || memchr(p_ + at_, 0, n) != nullptr)
		return false;
	if (out && size) {
		const size_t k = n < size - 1 ? n : size - 1;
		memcpy(out, p_ + at_, k);
		out[k] = '\0';
	}
	at_ += n + 1;
	return true;
}

bool dbusreader::string(char* out, size_t size)
{
	uint32_t n = 0;
	return u32(n) && text(n, out, size);
}

bool dbusreader::signature(char* out, size_t size)
{
	uint8_t n = 0;
	return byte(n) && text(n, out, size);
}

}  // namespace typra
