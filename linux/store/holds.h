#ifndef TYPRA_LINUX_STORE_HOLDS_H
#define TYPRA_LINUX_STORE_HOLDS_H

#include <stdint.h>

#include "kbdservice/setting.h"

namespace typra {

// What a desktop's key holds of the setting.
enum class holds : uint8_t {
	on,      // repeat itself: true
	delay,   // ms before the first repeat
	period,  // ms between repeats
	rate,    // repeats a second, whole
};

// The number such a key is set to for want (1 for on).
uint32_t value_for(holds what, const setting& want);

}  // namespace typra

#endif
