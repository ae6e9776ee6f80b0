/*
 * Appends text and decimal numbers to a fixed buffer; the first piece that doesn't fit sets over_,
 * after which every add is dropped.
 */
#include "linux/targets/labwc/rcxmlbuilder.h"

#include <stddef.h>
#include <string.h>

namespace typra {

void rcxml_builder::add(const char* p, size_t n)
{
	if (over_ || n > size_ - used_) {
		over_ = true;
		return;
	}
	memcpy(out_ + used_, p, n);
	used_ += n;
}

void rcxml_builder::add(const char* s)
{
	add(s, strlen(s));
}

void rcxml_builder::number(int v)
{
	char digits[12];
	int k = 0;
	// Negated as unsigned, because negating INT_MIN as an int overflows.
	unsigned u = v < 0 ? 0 - static_cast<unsigned>(v) : static_cast<unsigned>(v);
	do {
		digits[k++] = static_cast<char>('0' + (u % 10));
		u /= 10;
	} while (u);
	if (v < 0)
		digits[k++] = '-';
	while (k)
		add(&digits[--k], 1);
}

}  // namespace typra
