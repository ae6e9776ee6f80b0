#include "linux/targets/cinnamon/cinnamon.h"

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/store/holds.h"
#include "linux/target.h"

namespace typra {

namespace {

// GNOME's shape, under Cinnamon's own schema.
const dconfspec keys[] = {
	{"repeat", 'b', holds::on},
	{"delay", 'u', holds::delay},
	{"repeat-interval", 'u', holds::period},
};

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	if (foreignsession(s, detail, size))
		return false;
	return dconfapply(cinnamonschema, want, detail, size);
}

}  // namespace

const dconfschema cinnamonschema = {"/org/cinnamon/desktop/peripherals/keyboard/", keys,
	sizeof keys / sizeof keys[0], "Cinnamon"};

const target cinnamontarget = {"Cinnamon", kind::desktop,
	[](const session& s) { return serves(s, desktop::cinnamon); }, apply};

}  // namespace typra
