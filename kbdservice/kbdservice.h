#ifndef TYPRA_KBDSERVICE_H
#define TYPRA_KBDSERVICE_H

#include <stdint.h>

// The BIOS keyboard service (INT 16h) as one call: function in AH,
// sub_function in AL, parameter word in BX. Each platform supplies it; tests
// link a recording one in its place.
void kbdservice(uint8_t function, uint8_t sub_function, uint16_t param);

// INT 16h AH=03h AL=05h: set typematic rate and delay, BH=delay, BL=rate.
constexpr uint8_t set_typematic = 0x03;
constexpr uint8_t set_rate_delay = 0x05;

#endif
