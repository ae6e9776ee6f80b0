#include "kbdservice/setting.h"

namespace typra {

namespace {

// Characters a second for rate codes 00h-1Fh as the PC AT BIOS documents
// them, in tenths. The period formula below rounds 18.45 down, the table up.
constexpr int at_rates[32] = {300, 267, 240, 218, 200, 185, 171, 160, 150, 133, 120, 109, 100, 92,
	86, 80, 75, 67, 60, 55, 50, 46, 43, 40, 37, 33, 30, 27, 25, 23, 21, 20};

}  // namespace

setting decode(uint16_t param)
{
	const int delay_code = param >> 8 & 0x03;
	const int rate_code = param & 0x1F;
	// AT keyboard: period = (8 + bits 0-2) * 2^(bits 3-4) * 4.17 ms.
	const int hundredths = ((8 + (rate_code & 0x07)) << (rate_code >> 3)) * 417;
	// A store of whole repeats a second gets the nearest: its reader's
	// 1000 / rate is then nearest the AT period too.
	return setting{delay_code, rate_code, (delay_code + 1) * 250, (hundredths + 50) / 100,
		at_rates[rate_code], (at_rates[rate_code] + 5) / 10};
}

}  // namespace typra
