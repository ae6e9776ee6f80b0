/*
 * Picks the field of the setting that a key stores; the units are already right, so nothing is
 * converted.
 */
#include "linux/store/holds.h"

#include <stdint.h>

#include "kbdservice/setting.h"

namespace typra {

uint32_t value_for(holds what, const setting& want)
{
	switch (what) {
	case holds::delay:
		return static_cast<uint32_t>(want.delay);
	case holds::period:
		return static_cast<uint32_t>(want.period);
	case holds::rate:
		return static_cast<uint32_t>(want.rate);
	// Leaves the switch for the shared return below.
	case holds::on:
		break;
	}
	return 1;
}

}  // namespace typra
