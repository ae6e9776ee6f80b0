#ifndef TYPRA_LINUX_REPEAT_H
#define TYPRA_LINUX_REPEAT_H

#include <stdint.h>

namespace typra {

// Key repeat in milliseconds, as the console's KDKBDREP takes it.
struct repeat {
	int delay;
	int period;
};

// The PC AT typematic codes of INT 16h AX=0305h (BH delay, BL rate) in
// milliseconds.
repeat decoderepeat(uint16_t param);

}  // namespace typra

#endif
