#include "text/text.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

void text::add(const char* s)
{
	const size_t n = strlen(s);
	const size_t room = used_ < size_ ? size_ - used_ - 1 : 0;
	const size_t k = n < room ? n : room;
	if (k > 0)
		memcpy(buf_ + used_, s, k);
	used_ += k;
	cut_ = cut_ || n > room;
	if (size_)
		buf_[used_] = '\0';
}

void text::put(const char* s, size_t n)
{
	if (cut_ || used_ + n >= size_) {
		cut_ = true;
		return;
	}
	for (size_t i = 0; i < n; ++i)
		buf_[used_++] = s[i];
	buf_[used_] = '\0';
}

namespace {

// The length of the UTF-8 sequence at s and its code point; 0 when it
// isn't one (overlong, a surrogate, beyond U+10FFFF, cut short).
size_t utf8(const unsigned char* s, unsigned& cp)
{
	size_t n = 0;
	unsigned least = 0;
	// C0 and C1 lead only overlong forms: the check below refuses them.
	if (s[0] >= 0xc0 && s[0] <= 0xdf) {
		n = 2, cp = s[0] & 0x1fu, least = 0x80;
	} else if (s[0] >= 0xe0 && s[0] <= 0xef) {
		n = 3, cp = s[0] & 0x0fu, least = 0x800;
	} else if (s[0] >= 0xf0 && s[0] <= 0xf4) {
		n = 4, cp = s[0] & 0x07u, least = 0x10000;
	} else {
		return 0;
	}
	for (size_t i = 1; i < n; ++i) {
		if ((s[i] & 0xc0) != 0x80)
			return 0;
		cp = cp << 6 | (s[i] & 0x3fu);
	}
	if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
		return 0;
	return n;
}

// Code points a line shows as they are: not C1 controls, nor the line and
// paragraph separators, nor the marks that reorder text around them
// (Unicode's bidirectional marks, embeddings, overrides and isolates).
struct range {
	unsigned first, last;
};
const range hidden[] = {
	{0x80, 0x9f},      // C1
	{0x061c, 0x061c},  // ALM
	{0x200e, 0x200f},  // LRM, RLM
	{0x2028, 0x2029},  // line and paragraph separators
	{0x202a, 0x202e},  // embeddings and overrides
	{0x2066, 0x2069},  // isolates
};

bool shown(unsigned cp)
{
	// By index, not std::none_of: musl's typra builds without a C++ library.
	for (size_t i = 0; i < sizeof hidden / sizeof hidden[0]; ++i)
		if (cp >= hidden[i].first && cp <= hidden[i].last)
			return false;
	return true;
}

}  // namespace

void text::clean(const char* s)
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
	while (*p && !cut_) {
		if (*p == '\t' || *p == '\n' || *p == '\r') {
			put(" ", 1);
			++p;
		} else if (*p >= 0x20 && *p < 0x7f) {
			put(reinterpret_cast<const char*>(p), 1);
			++p;
		} else {
			unsigned cp = 0;
			const size_t n = *p >= 0x80 ? utf8(p, cp) : 0;
			if (n > 0 && shown(cp))
				put(reinterpret_cast<const char*>(p), n);
			else
				put("?", 1);
			p += n > 0 ? n : 1;
		}
	}
	cut_ = cut_ || *p;
}

void text::number(unsigned v)
{
	char digits[12];
	int n = 0;
	do {
		digits[n++] = static_cast<char>('0' + (v % 10));
		v /= 10;
	} while (v);
	char s[12];
	for (int i = 0; i < n; ++i)
		s[i] = digits[n - 1 - i];
	s[n] = '\0';
	add(s);
}

void text::hex_byte(uint8_t b)
{
	static const char digits[] = "0123456789abcdef";
	const char s[3] = {digits[b >> 4], digits[b & 15], '\0'};
	add(s);
}

void copy(char* out, size_t size, const char* s)
{
	text t(out, size);
	t.add(s);
}

void decimal(char* out, size_t size, unsigned v)
{
	text t(out, size);
	t.number(v);
}

int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

unsigned hex_value(const char* two)
{
	unsigned v = 0;
	for (int i = 0; i < 2; ++i) {
		const int d = hex_digit(two[i]);
		if (d < 0)
			return 0;
		v = v * 16 + static_cast<unsigned>(d);
	}
	return v;
}

}  // namespace typra
