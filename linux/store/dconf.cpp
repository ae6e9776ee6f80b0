#include "linux/store/dconf.h"

#include <stdint.h>
#include <string.h>

#include "linux/io/dbus.h"
#include "linux/io/userfile.h"
#include "linux/store/gvariant.h"
#include "linux/store/gvdb.h"
#include "text/text.h"

namespace typra {

namespace {

// One {smv} entry: the key, the Just of a variant (value, NUL, type) and a
// NUL ending the maybe, then the key's end as the one framing offset.
void entry(gvariantwriter& w, const char* prefix, const dconfkey& v)
{
	const size_t start = w.used();
	for (const char* p = prefix; *p; ++p)
		w.byte(static_cast<uint8_t>(*p));
	for (const char* p = v.name; *p; ++p)
		w.byte(static_cast<uint8_t>(*p));
	w.byte(0);
	const size_t keyend = w.used() - start;
	w.align(start, 8);  // a variant aligns to 8
	if (v.type == 'b') {
		w.byte(v.number ? 1 : 0);
	} else {
		for (int i = 0; i < 4; ++i)
			w.byte(static_cast<uint8_t>(v.number >> (8 * i)));
	}
	w.byte(0);
	w.byte(static_cast<uint8_t>(v.type));
	w.byte(0);
	const size_t body = w.used() - start;
	w.offset(keyend, offsetsize(body, 1));
}

// dconf's database holds what typra sent; else the cause in detail.
bool readback(const char* dir, const dconfkey* keys, size_t count, char* detail, size_t size)
{
	static uint8_t db[1 << 20];
	settingsfile file{};
	if (!readsettings("dconf/user", db, sizeof db, file, "dconf took it, but ", detail, size,
		    links::refuse))
		return false;
	for (size_t i = 0; i < count; ++i) {
		char key[128];
		text k(key, sizeof key);
		k.add(dir);
		k.add(keys[i].name);
		uint32_t held = 0;
		if (!dconfvalue(db, file.n, key, keys[i].type, held) || held != keys[i].number) {
			nothold(file, key, "after dconf took it", detail, size);
			return false;
		}
	}
	return true;
}

}  // namespace

size_t dconfchangeset(
	const char* dir, const dconfkey* keys, size_t count, uint8_t* out, size_t size)
{
	constexpr size_t most = 16;
	if (count > most)
		return 0;
	gvariantwriter w(out, size);
	size_t ends[most];
	for (size_t i = 0; i < count; ++i) {
		w.align(0, 8);
		entry(w, dir, keys[i]);
		ends[i] = w.used();
	}
	const size_t width = offsetsize(w.used(), count);
	for (size_t i = 0; i < count; ++i)
		w.offset(ends[i], width);
	return w.ok() ? w.used() : 0;
}

bool dconfvalue(const uint8_t* db, size_t n, const char* key, char type, uint32_t& value)
{
	gvdb table(db, n);
	if (!table.open())
		return false;
	for (size_t i = 0; i < table.count(); ++i)
		if (table.named(i, key, strlen(key)))
			return table.value(i, type, value);
	return false;
}

bool dconfwrite(const char* dir, const dconfkey* keys, size_t count, const char* desktop,
	char* detail, size_t size)
{
	uint8_t changeset[512];
	const size_t n = dconfchangeset(dir, keys, count, changeset, sizeof changeset);
	uint8_t body[600];
	dbuswriter w(body, sizeof body);
	const dbuswriter::array blob = w.begin(1);
	w.bytes(changeset, n);
	w.end(blob);
	const dbuscall change = {dbusmethodcall, "ca.desrt.dconf", "/ca/desrt/dconf/Writer/user",
		"ca.desrt.dconf.Writer", "Change", "ay", body, w.used()};
	const busoutcome what = sessionbus(change);
	if (what.fault == busfault::none)
		return readback(dir, keys, count, detail, size);
	text out(detail, size);
	char cause[200];
	describe(what, cause, sizeof cause);
	out.add(cause);
	if (what.fault == busfault::error &&
		strcmp(what.name, "org.freedesktop.DBus.Error.ServiceUnknown") == 0) {
		out.add("; install dconf (Debian: dconf-service)");
	} else if (what.fault != busfault::error) {
		out.add("; run typra inside the ");
		out.add(desktop);
		out.add(" session");
	}
	return false;
}

}  // namespace typra
