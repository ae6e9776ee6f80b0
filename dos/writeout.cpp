#include "cli/writeout.h"

#include <stdint.h>

namespace {

// INT 21h AH=40h: write CX bytes from DS:DX to handle BX.
constexpr uint16_t writehandle = 0x4000;
constexpr uint16_t stdouthandle = 1;

}  // namespace

void writeout(const char* text)
{
	uint16_t length = 0;
	while (text[length])
		++length;
	uint16_t ax = writehandle;
	asm volatile("int $0x21"
		     : "+a"(ax)
		     : "b"(stdouthandle), "c"(length), "d"(text)
		     : "cc", "memory");
}
