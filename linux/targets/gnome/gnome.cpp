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
const dconfschema schema = {dir, keyboardkeys, nkeyboardkeys, "GNOME"};
// phoc reads the same keys; only the session a remedy names differs.
const dconfschema phosh = {dir, keyboardkeys, nkeyboardkeys, "Phosh"};

const char* const comms[] = {"gnome-shell", "mutter", nullptr};  // a bare mutter, as under test
const char* const names[] = {"GNOME", nullptr};
const signs gnome = {comms, names, "org.gnome.Mutter.DisplayConfig", false};  // mutter
// phoc; Phosh's XDG_CURRENT_DESKTOP is Phosh:GNOME, whose first entry counts.
const char* const phoc[] = {"phoc", nullptr};
const char* const phoshnames[] = {"Phosh", nullptr};
const signs phoshsigns = {phoc, phoshnames, nullptr, false};

}  // namespace

size_t gnomechangeset(const setting& want, uint8_t* out, size_t size)
{
	dconfkey values[maxdconfkeys];
	const size_t n = dconfkeys(schema, want, values);
	return dconfchangeset(schema.dir, values, n, out, size);
}

const target gnometarget = {"GNOME", kind::desktop, nullptr, dconfrow<schema>, &gnome, true};
const target phoshtarget = {"Phosh", kind::desktop, nullptr, dconfrow<phosh>, &phoshsigns, true};

}  // namespace typra
