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

const char* const schemapath = "/org/gnome/desktop/peripherals/keyboard/";

// The keys typra sets, and what it sets them to.
constexpr size_t nkeys = 3;
void keyvalues(const setting& want, dconfkey (&keys)[nkeys])
{
	keys[0] = {"repeat", 'b', 1};
	keys[1] = {"delay", 'u', static_cast<uint32_t>(want.delay)};
	keys[2] = {"repeat-interval", 'u', static_cast<uint32_t>(want.period)};
}

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	if (foreignsession(s, detail, size))
		return false;
	dconfkey keys[nkeys];
	keyvalues(want, keys);
	return dconfwrite(schemapath, keys, nkeys, "GNOME", detail, size);
}

}  // namespace

size_t gnomechangeset(const setting& want, uint8_t* out, size_t size)
{
	dconfkey keys[nkeys];
	keyvalues(want, keys);
	return dconfchangeset(schemapath, keys, nkeys, out, size);
}

const target gnometarget = {
	"GNOME", kind::desktop, [](const session& s) { return serves(s, desktop::gnome); }, apply};
const target phoshtarget = {
	"Phosh", kind::desktop, [](const session& s) { return serves(s, desktop::phosh); }, apply};

}  // namespace typra
