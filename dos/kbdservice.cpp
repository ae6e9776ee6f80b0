#include "kbdservice/kbdservice.h"

#include <stdint.h>

void kbdservice(uint8_t function, uint8_t sub_function, uint16_t param)
{
	// INT 16h: AH function, AL sub_function, BX parameter word.
	// NOLINTNEXTLINE(misc-const-correctness): the asm writes it (clang-tidy 19 misses that).
	uint16_t ax = function << 8 | sub_function;
	asm volatile("int $0x16" : "+a"(ax), "+b"(param) : : "cc", "memory");
}
