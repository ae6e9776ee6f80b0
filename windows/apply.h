#ifndef TYPRA_WINDOWS_APPLY_H
#define TYPRA_WINDOWS_APPLY_H

#include <stddef.h>

#include "kbdservice/setting.h"

namespace typra {

// SystemParametersInfo actions and flags, as WinUser.h numbers them.
constexpr unsigned spigetkeyboardspeed = 0x000A;  // SPI_GETKEYBOARDSPEED, into a DWORD
constexpr unsigned spisetkeyboardspeed = 0x000B;  // SPI_SETKEYBOARDSPEED, 0-31 in uiParam
constexpr unsigned spigetkeyboarddelay = 0x0016;  // SPI_GETKEYBOARDDELAY, into an int
constexpr unsigned spisetkeyboarddelay = 0x0017;  // SPI_SETKEYBOARDDELAY, 0-3 in uiParam
constexpr unsigned spifupdateinifile = 0x01;      // SPIF_UPDATEINIFILE: kept in the user's profile
constexpr unsigned spifsendchange = 0x02;         // SPIF_SENDCHANGE: running programs are told

constexpr int maxspeed = 31;
constexpr int maxdelay = 3;

// The system's side, so that tests can fake it.
struct spicalls {
	// SystemParametersInfo(action, value, nullptr, flags); false when it failed.
	bool (*set)(unsigned action, unsigned value, unsigned flags);
	// SystemParametersInfo(action, 0, value, 0); false when it failed.
	bool (*get)(unsigned action, unsigned long* value);
	// SetLastError(0), before each call: a failed call may leave the code
	// as it was.
	void (*clearerror)();
	// GetLastError() right after a failed call; 0 when it gave none.
	unsigned long (*lasterror)();
	// The system's own text for an error code: one line, NUL-terminated,
	// cut to size.
	void (*describe)(unsigned long code, char* text, size_t size);
};

// Windows' keyboard speed for a rate a second in tenths: the nearest on its
// scale, 0-31 for 2.5 to 30 a second.
int speedcode(int ratetenths);

// Sets want's delay code and speed, reads both back. Returns the length of
// the one line for standard error when the system does not now hold them,
// 0 when it does.
size_t apply(const spicalls& calls, const setting& want, char* line, size_t size);

}  // namespace typra

#endif
