#include "text/text.h"

namespace typra {

void text::add(const char* s)
{
	while (*s && used_ + 1 < size_)
		buf_[used_++] = *s++;
	if (size_)
		buf_[used_] = '\0';
}

void text::number(unsigned v)
{
	char digits[12];
	int n = 0;
	do {
		digits[n++] = static_cast<char>('0' + v % 10);
		v /= 10;
	} while (v);
	char s[12];
	for (int i = 0; i < n; ++i)
		s[i] = digits[n - 1 - i];
	s[n] = '\0';
	add(s);
}

void text::hexbyte(uint8_t b)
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

unsigned hexvalue(const char* two)
{
	unsigned v = 0;
	for (int i = 0; i < 2; ++i) {
		const char c = two[i];
		unsigned d = 0;
		if (c >= '0' && c <= '9')
			d = static_cast<unsigned>(c - '0');
		else if (c >= 'a' && c <= 'f')
			d = static_cast<unsigned>(c - 'a' + 10);
		else if (c >= 'A' && c <= 'F')
			d = static_cast<unsigned>(c - 'A' + 10);
		else
			return 0;
		v = v * 16 + d;
	}
	return v;
}

}  // namespace typra
