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

const dconfspec keys[] = {
	{"repeat", 'b', holds::on},
	{"delay", 'u', holds::delay},
	{"repeat-interval", 'u', holds::period},
};
const char* const dir = "/org/gnome/desktop/peripherals/keyboard/";
constexpr size_t nkeys = sizeof keys / sizeof keys[0];
const dconfschema schema = {dir, keys, nkeys, "GNOME"};
// phoc reads the same keys; only the session a remedy names differs.
const dconfschema phosh = {dir, keys, nkeys, "Phosh"};

template <const dconfschema& of>
bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	if (foreignsession(s, detail, size))
		return false;
	return dconfapply(of, want, detail, size);
}

}  // namespace

size_t gnomechangeset(const setting& want, uint8_t* out, size_t size)
{
	dconfkey values[maxdconfkeys];
	const size_t n = dconfkeys(schema, want, values);
	return dconfchangeset(schema.dir, values, n, out, size);
}

const target gnometarget = {"GNOME", kind::desktop,
	[](const session& s) { return serves(s, desktop::gnome); }, apply<schema>};
const target phoshtarget = {"Phosh", kind::desktop,
	[](const session& s) { return serves(s, desktop::phosh); }, apply<phosh>};

}  // namespace typra
