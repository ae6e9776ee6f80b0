#ifndef TYPRA_KBDSERVICE_SETTING_H
#define TYPRA_KBDSERVICE_SETTING_H

#include <stdint.h>

namespace typra {

// A typematic setting as every back end but the BIOS itself wants it.
struct setting {
	int delay_code;   // 0-3, the AT code as given
	int rate_code;    // 0-31, the AT code as given
	int delay;        // ms before the first repeat
	int period;       // ms between repeats
	int rate_tenths;  // repeats a second from the AT table, in tenths: 300 is 30.0
	int rate;         // repeats a second, whole: the nearest to rate_tenths
};

// The INT 16h AX=0305h parameter word: delay code in the high byte, rate
// code in the low byte.
setting decode(uint16_t param);

}  // namespace typra

#endif
