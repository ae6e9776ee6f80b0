/*
 * Describes Cinnamon as data: its dconf path with the shared keyboard keys, the signs of its
 * session, and a target that applies settings through the common dconf routine, instantiated for
 * this schema.
 */
#include "linux/targets/cinnamon/cinnamon.h"

#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

// GNOME's keys, under Cinnamon's own schema.
const dconf_schema cinnamon_schema = {
	"/org/cinnamon/desktop/peripherals/keyboard/", keyboard_keys, n_keyboard_keys, "Cinnamon"};

namespace {

const char* const names[] = {"X-Cinnamon", nullptr};
const signs cinnamon = {nullptr, names, "org.cinnamon.Muffin.DisplayConfig", false};  // muffin

}  // namespace

// present is null because the signs stand in for it; the last true is user_store, which keeps
// apply_all() out of another user's session.
const target cinnamon_target = {
	"Cinnamon", kind::desktop, nullptr, dconf_target_apply<cinnamon_schema>, &cinnamon, true};

}  // namespace typra
