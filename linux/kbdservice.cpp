#include "kbdservice/kbdservice.h"

#include <stdio.h>

#include "linux/console.h"
#include "linux/consoleio.h"
#include "linux/repeat.h"

namespace {

// INT 16h AH=03h AL=05h: set typematic rate and delay.
constexpr uint8_t settypematic = 0x03;
constexpr uint8_t setrateanddelay = 0x05;

}  // namespace

void kbdservice(uint8_t function, uint8_t subfunction, uint16_t param)
{
	if (function != settypematic || subfunction != setrateanddelay)
		return;
	typra::systemconsole io;
	const typra::outcome what = typra::applyrepeat(io, typra::decoderepeat(param));
	if (what.applied)
		return;
	char line[512];
	const size_t n = typra::describe(what, line, sizeof line);
	static_cast<void>(fwrite(line, 1, n, stderr));
}
