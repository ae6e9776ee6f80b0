/*
 * Converts in one forward pass that stops at the first byte that doesn't fit, so text without
 * digits gives 0.
 */
#include "cli/atoi.h"

#include <stdint.h>

namespace typra {

int16_t atoi(const char* text)
{
	const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
	while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
		++s;
	const bool negative = *s == '-';
	if (*s == '+' || *s == '-')
		++s;
	uint32_t value = 0;
	while (*s >= '0' && *s <= '9')
		value = value * 10 + (*s++ - '0');
	// Unsigned negation wraps: 65535 becomes FFFF0001h, whose low half is 1.
	if (negative)
		value = 0u - value;
	return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace typra
