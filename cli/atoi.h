#ifndef TYPRA_ATOI_H
#define TYPRA_ATOI_H

#include <stdint.h>

namespace typra {

// Decimal text to a signed 16-bit value: blanks and controls 9-13 skipped,
// one optional sign, digits into a wrapping 32-bit accumulator, low 16 bits
// kept. Never the C library's: that one saturates or differs beyond 16 bits.
int16_t atoi(const char* text);

}  // namespace typra

#endif
