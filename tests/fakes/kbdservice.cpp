// The keyboard service of the test build: reports each call on standard
// error and touches no keyboard.
#include <cstdio>

#include "kbdservice/kbdservice.h"

void kbdservice(uint8_t function, uint8_t sub_function, uint16_t param)
{
	std::fprintf(stderr, "kbdservice %02X %02X %04X\n", function, sub_function, param);
}
