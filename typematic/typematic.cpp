/*
 * Each preset packs its delay code into the high byte and its rate code into the low byte: 0x01
 * and 0x1F make 0x011F.
 */
#include "typematic/typematic.h"

#include <stdint.h>

#include "kbdservice/kbdservice.h"

void killspeed()
{
	constexpr uint16_t delay = 0x01;  // 500 ms
	constexpr uint16_t rate = 0x1F;   // 2.0 a second
	kbdservice(set_typematic, set_rate_delay, delay << 8 | rate);
}

void floorit()
{
	constexpr uint16_t delay = 0x01;  // 500 ms
	constexpr uint16_t rate = 0x00;   // 30.0 a second
	// cppcheck-suppress badBitmaskCheck
	kbdservice(set_typematic, set_rate_delay, delay << 8 | rate);
}
