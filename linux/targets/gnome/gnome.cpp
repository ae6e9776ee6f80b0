#include "linux/targets/gnome/gnome.h"

#include <stddef.h>
#include <stdint.h>

#include "kbdservice/setting.h"
#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

namespace {

const char* const dir = "/org/gnome/desktop/peripherals/keyboard/";
const dconfschema schema = {dir, keyboardkeys, nkeyboardkeys, "GNOME"};
// phoc reads the same keys; only the session a remedy names differs.
const dconfschema phosh = {dir, keyboardkeys, nkeyboardkeys, "Phosh"};

}  // namespace

size_t gnomechangeset(const setting& want, uint8_t* out, size_t size)
{
	dconfkey values[maxdconfkeys];
	const size_t n = dconfkeys(schema, want, values);
	return dconfchangeset(schema.dir, values, n, out, size);
}

const target gnometarget = {"GNOME", kind::desktop,
	[](const session& s) { return serves(s, desktop::gnome); }, dconfrow<schema>};
const target phoshtarget = {"Phosh", kind::desktop,
	[](const session& s) { return serves(s, desktop::phosh); }, dconfrow<phosh>};

}  // namespace typra
