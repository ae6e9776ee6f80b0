#include "linux/targets/mate/mate.h"

#include <stddef.h>

#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/store/holds.h"
#include "linux/target.h"

namespace typra {

namespace {

// MATE's delay is signed and its rate is in repeats a second.
const dconfspec keys[] = {
	{"repeat", 'b', holds::on},
	{"delay", 'i', holds::delay},
	{"rate", 'i', holds::rate},
};

}  // namespace

const dconfschema mateschema = {
	"/org/mate/desktop/peripherals/keyboard/", keys, sizeof keys / sizeof keys[0], "MATE"};

const target matetarget = {"MATE", kind::desktop,
	[](const session& s) { return serves(s, desktop::mate); }, dconfrow<mateschema>};

}  // namespace typra
