#include "linux/targets/gnome/gnome.h"

#include <stddef.h>
#include <stdint.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

namespace {

const char* const dir = "/org/gnome/desktop/peripherals/keyboard/";
const dconf_schema schema = {dir, keyboard_keys, n_keyboard_keys, "GNOME"};
// phoc reads the same keys; only the session a remedy names differs.
const dconf_schema phosh = {dir, keyboard_keys, n_keyboard_keys, "Phosh"};

const char* const comms[] = {"gnome-shell", "mutter", nullptr};  // a bare mutter, as under test
const char* const names[] = {"GNOME", nullptr};
const signs gnome = {comms, names, "org.gnome.Mutter.DisplayConfig", false};  // mutter
// phoc; Phosh's XDG_CURRENT_DESKTOP is Phosh:GNOME, whose first entry counts.
const char* const phoc[] = {"phoc", nullptr};
const char* const phosh_names[] = {"Phosh", nullptr};
const signs phosh_signs = {phoc, phosh_names, nullptr, false};

}  // namespace

size_t gnome_changeset(const setting& want, uint8_t* out, size_t size)
{
	dconf_key values[max_dconf_keys];
	const size_t n = dconf_keys(schema, want, values);
	return dconf_changeset(schema.dir, values, n, out, size);
}

const target gnome_target = {
	"GNOME", kind::desktop, nullptr, dconf_target_apply<schema>, &gnome, true};
const target phosh_target = {
	"Phosh", kind::desktop, nullptr, dconf_target_apply<phosh>, &phosh_signs, true};

}  // namespace typra
