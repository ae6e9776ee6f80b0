#include "linux/repeat.h"

namespace typra {

repeat decoderepeat(uint16_t param)
{
	const int delaycode = param >> 8 & 0x03;
	const int ratecode = param & 0x1F;
	// AT keyboard: period = (8 + bits 0-2) * 2^(bits 3-4) * 4.17 ms.
	const int hundredths = ((8 + (ratecode & 0x07)) << (ratecode >> 3)) * 417;
	return repeat{(delaycode + 1) * 250, (hundredths + 50) / 100};
}

}  // namespace typra
