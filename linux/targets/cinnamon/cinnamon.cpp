#include "linux/targets/cinnamon/cinnamon.h"

#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

// GNOME's keys, under Cinnamon's own schema.
const dconfschema cinnamonschema = {
	"/org/cinnamon/desktop/peripherals/keyboard/", keyboardkeys, nkeyboardkeys, "Cinnamon"};

const target cinnamontarget = {"Cinnamon", kind::desktop,
	[](const session& s) { return serves(s, desktop::cinnamon); }, dconfrow<cinnamonschema>};

}  // namespace typra
