/*
 * Defines writeout() and kbdservice() to append to one shared vector, which keeps the order of
 * calls across both.
 */
#include "tests/fakes/recorder.h"

#include <cstdio>

#include "cli/writeout.h"
#include "kbdservice/kbdservice.h"

namespace recorder {

std::vector<std::string> events;

}  // namespace recorder

void writeout(const char* text)
{
	recorder::events.push_back(std::string("write:") + text);
}

void kbdservice(uint8_t function, uint8_t sub_function, uint16_t param)
{
	// At most 14 characters and a NUL.
	char line[32];
	std::snprintf(line, sizeof line, "kbd %02X %02X %04X", function, sub_function, param);
	recorder::events.push_back(line);
}
