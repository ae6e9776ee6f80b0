#include "linux/targets/cinnamon/cinnamon.h"

#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

// GNOME's keys, under Cinnamon's own schema.
const dconfschema cinnamonschema = {
	"/org/cinnamon/desktop/peripherals/keyboard/", keyboardkeys, nkeyboardkeys, "Cinnamon"};

namespace {

const char* const names[] = {"X-Cinnamon", nullptr};
const signs cinnamon = {nullptr, names, "org.cinnamon.Muffin.DisplayConfig", false};  // muffin

}  // namespace

const target cinnamontarget = {
	"Cinnamon", kind::desktop, nullptr, dconfrow<cinnamonschema>, &cinnamon, true};

}  // namespace typra
