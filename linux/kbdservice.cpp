#include "kbdservice/kbdservice.h"

#include <stdio.h>

#include "linux/console.h"
#include "linux/consoleio.h"
#include "linux/repeat.h"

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
