#include "kbdservice/kbdservice.h"

void kbdservice(uint8_t function, uint8_t subfunction, uint16_t param)
{
	// INT 16h: AH function, AL subfunction, BX parameter word.
	uint16_t ax = function << 8 | subfunction;
	asm volatile("int $0x16" : "+a"(ax), "+b"(param) : : "cc", "memory");
}
