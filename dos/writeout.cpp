#include "cli/writeout.h"

#include <stdint.h>

namespace {

// INT 21h AH=40h: write CX bytes from DS:DX to handle BX.
constexpr uint16_t write_handle = 0x4000;
constexpr uint16_t stdout_handle = 1;

}  // namespace

void writeout(const char* text)
{
	const char* end = text;
	while (*end)
		++end;
	// NOLINTNEXTLINE(misc-const-correctness): the asm writes it (clang-tidy 19 misses that).
	uint16_t ax = write_handle;
	// clang-format off: versions 14 and 19 indent asm operands differently.
	asm volatile("int $0x21"
		     : "+a"(ax)
		     : "b"(stdout_handle), "c"(end - text), "d"(text)
		     : "cc", "memory");
	// clang-format on
}
