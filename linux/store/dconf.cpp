#include "linux/store/dconf.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/dbus.h"
#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbuswire.h"
#include "linux/io/userfile.h"
#include "linux/store/gvariant.h"
#include "linux/store/gvdb.h"
#include "linux/store/holds.h"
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

// The database at path holds what typra sent; else the cause in detail.
bool readback(const char* path, const char* dir, const dconfkey* keys, size_t count, char* detail,
	size_t size)
{
	static uint8_t db[1 << 20];
	size_t n = 0;
	// dconf replaces the file whole, so a link there isn't its own.
	const int error = readfile(path, db, sizeof db, n, links::refuse);
	text out(detail, size);
	if (error) {
		out.add("dconf took it, but ");
		out.add(path);
		out.add(": ");
		out.add(fileerror(error));
		return false;
	}
	for (size_t i = 0; i < count; ++i) {
		char key[128];
		text k(key, sizeof key);
		k.add(dir);
		k.add(keys[i].name);
		uint32_t held = 0;
		if (!dconfvalue(db, n, key, keys[i].type, held) || held != keys[i].number) {
			out.add(path);
			out.add(" does not hold ");
			out.add(key);
			out.add(" after dconf took it");
			return false;
		}
	}
	return true;
}

// The value of name in a process's environment (NUL-separated entries), or
// null.
const char* envvalue(const char* env, size_t n, const char* name)
{
	const size_t len = strlen(name);
	for (const char* p = env; p < env + n; p += strlen(p) + 1)
		if (strncmp(p, name, len) == 0 && p[len] == '=')
			return p + len + 1;
	return nullptr;
}

// Where the dconf service on the session bus keeps the user's database:
// its process, as the bus names it, and the config directory GLib finds in
// that process's environment. False when that can't be told.
bool servicedatabase(char* path, size_t size)
{
	uint8_t body[64];
	dbuswriter w(body, sizeof body);
	w.string("ca.desrt.dconf");
	const dbuscall ask = {dbusmethodcall, "org.freedesktop.DBus", "/org/freedesktop/DBus",
		"org.freedesktop.DBus", "GetConnectionUnixProcessID", "s", body, w.used()};
	dbusreply reply{};
	uint32_t pid = 0;
	if (sessionbus(&ask, 1, &reply).fault != busfault::none ||
		strcmp(reply.signature, "u") != 0 || !dbusreader(reply).u32(pid) || pid == 0)
		return false;
	char environ[32];
	{
		text e(environ, sizeof environ);
		e.add("/proc/");
		e.number(pid);
		e.add("/environ");
	}
	// /proc's files are regular ones of size 0, read to their end.
	static char env[1 << 17];
	size_t n = 0;
	if (readfile(environ, env, sizeof env - 1, n) != 0)
		return false;
	env[n] = '\0';
	return configfrom(envvalue(env, n, "XDG_CONFIG_HOME"), envvalue(env, n, "HOME"),
		       "dconf/user", path, size) == 0;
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
	if (what.fault == busfault::none) {
		char own[PATH_MAX];
		const int error = configpath("dconf/user", own, sizeof own);
		if (error == 0 && readback(own, dir, keys, count, detail, size))
			return true;
		// A dconf service started with another XDG_CONFIG_HOME took it
		// into its own database: read that one.
		char theirs[PATH_MAX];
		if (servicedatabase(theirs, sizeof theirs) &&
			(error != 0 || strcmp(theirs, own) != 0))
			return readback(theirs, dir, keys, count, detail, size);
		if (error != 0) {
			text out(detail, size);
			out.add("dconf took it, but ");
			out.add(fileerror(error));
		}
		return false;
	}
	busfailed(what, "dconf (Debian: dconf-service)", desktop, detail, size);
	return false;
}

size_t dconfkeys(const dconfschema& schema, const setting& want, dconfkey* keys)
{
	size_t n = 0;
	for (; n < schema.count && n < maxdconfkeys; ++n) {
		const dconfspec& k = schema.keys[n];
		keys[n] = {k.name, k.type, heldvalue(k.holds, want)};
	}
	return n;
}

const dconfspec keyboardkeys[nkeyboardkeys] = {
	{"repeat", 'b', holds::on},
	{"delay", 'u', holds::delay},
	{"repeat-interval", 'u', holds::period},
};

bool dconfapply(const dconfschema& schema, const setting& want, char* detail, size_t size)
{
	dconfkey keys[maxdconfkeys];
	const size_t n = dconfkeys(schema, want, keys);
	return dconfwrite(schema.dir, keys, n, schema.desktop, detail, size);
}

}  // namespace typra
