#include "typematic/typematic.h"

#include "kbdservice/kbdservice.h"

namespace {

// INT 16h AH=03h AL=05h: set typematic rate and delay, BH=delay, BL=rate.
constexpr uint8_t settypematic = 0x03;
constexpr uint8_t setrateanddelay = 0x05;

}  // namespace

void killspeed()
{
	constexpr uint16_t delay = 0x01;  // 500 ms
	constexpr uint16_t rate = 0x1F;   // 2.0 a second
	kbdservice(settypematic, setrateanddelay, delay << 8 | rate);
}

void floorit()
{
	constexpr uint16_t delay = 0x01;  // 500 ms
	constexpr uint16_t rate = 0x00;   // 30.0 a second
	// cppcheck-suppress badBitmaskCheck
	kbdservice(settypematic, setrateanddelay, delay << 8 | rate);
}
