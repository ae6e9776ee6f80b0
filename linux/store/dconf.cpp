#include "linux/store/dconf.h"

#include <errno.h>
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
void entry(gvariant_writer& w, const char* prefix, const dconf_key& v)
{
	const size_t start = w.used();
	for (const char* p = prefix; *p; ++p)
		w.byte(static_cast<uint8_t>(*p));
	for (const char* p = v.name; *p; ++p)
		w.byte(static_cast<uint8_t>(*p));
	w.byte(0);
	const size_t key_end = w.used() - start;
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
	w.offset(key_end, offset_size(body, 1));
}

// The database at path holds what typra sent; else the cause in detail.
bool read_back(const char* path, const char* dir, const dconf_key* keys, size_t count, char* detail,
	size_t size)
{
	// Untouched pages of it cost nothing; dconf's users keep a few hundred
	// kB at most, and a larger database is still named honestly.
	constexpr size_t most_mb = 16;
	static uint8_t db[most_mb << 20];
	size_t n = 0;
	// dconf replaces the file whole, so a link there isn't its own.
	const int error = read_file(path, db, sizeof db, n, links::refuse);
	text out(detail, size);
	if (error == EFBIG) {
		out.add("dconf took it, so it may have changed, but ");
		out.add(path);
		out.add(" is larger than typra reads back (");
		out.number(most_mb);
		out.add(" MB)");
		return false;
	}
	if (error) {
		out.add("dconf took it, but ");
		out.add(path);
		out.add(": ");
		out.add(file_error(error));
		return false;
	}
	for (size_t i = 0; i < count; ++i) {
		char key[128];
		text k(key, sizeof key);
		k.add(dir);
		k.add(keys[i].name);
		uint32_t held = 0;
		if (!dconf_value(db, n, key, keys[i].type, held) || held != keys[i].number) {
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
const char* env_value(const char* env, size_t n, const char* name)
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
bool service_database(char* path, size_t size)
{
	uint8_t body[64];
	dbus_writer w(body, sizeof body);
	w.string("ca.desrt.dconf");
	const dbus_call ask = {dbus_method_call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
		"org.freedesktop.DBus", "GetConnectionUnixProcessID", "s", body, w.used()};
	dbus_reply reply{};
	uint32_t pid = 0;
	if (session_bus(&ask, 1, &reply).fault != bus_fault::none ||
		strcmp(reply.signature, "u") != 0 || !dbus_reader(reply).u32(pid) || pid == 0)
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
	if (read_file(environ, env, sizeof env - 1, n) != 0)
		return false;
	env[n] = '\0';
	return config_from(env_value(env, n, "XDG_CONFIG_HOME"), env_value(env, n, "HOME"),
		       "dconf/user", path, size) == 0;
}

}  // namespace

size_t dconf_changeset(
	const char* dir, const dconf_key* keys, size_t count, uint8_t* out, size_t size)
{
	constexpr size_t most = 16;
	if (count > most)
		return 0;
	gvariant_writer w(out, size);
	size_t ends[most];
	for (size_t i = 0; i < count; ++i) {
		w.align(0, 8);
		entry(w, dir, keys[i]);
		ends[i] = w.used();
	}
	const size_t width = offset_size(w.used(), count);
	for (size_t i = 0; i < count; ++i)
		w.offset(ends[i], width);
	return w.ok() ? w.used() : 0;
}

bool dconf_value(const uint8_t* db, size_t n, const char* key, char type, uint32_t& value)
{
	gvdb table(db, n);
	size_t i = 0;
	return table.open() && table.find(key, i) && table.value(i, type, value);
}

bool dconf_write(const char* dir, const dconf_key* keys, size_t count, const char* desktop,
	char* detail, size_t size)
{
	uint8_t changeset[512];
	const size_t n = dconf_changeset(dir, keys, count, changeset, sizeof changeset);
	uint8_t body[600];
	dbus_writer w(body, sizeof body);
	const dbus_writer::array blob = w.begin(1);
	w.bytes(changeset, n);
	w.end(blob);
	const dbus_call change = {dbus_method_call, "ca.desrt.dconf", "/ca/desrt/dconf/Writer/user",
		"ca.desrt.dconf.Writer", "Change", "ay", body, w.used()};
	const bus_outcome what = session_bus(change);
	if (what.fault == bus_fault::none) {
		char own[PATH_MAX];
		const int error = config_path("dconf/user", own, sizeof own);
		if (error == 0 && read_back(own, dir, keys, count, detail, size))
			return true;
		// A dconf service started with another XDG_CONFIG_HOME took it
		// into its own database: read that one.
		char theirs[PATH_MAX];
		if (service_database(theirs, sizeof theirs) &&
			(error != 0 || strcmp(theirs, own) != 0))
			return read_back(theirs, dir, keys, count, detail, size);
		if (error != 0) {
			text out(detail, size);
			out.add("dconf took it, but ");
			out.add(file_error(error));
		}
		return false;
	}
	bus_failed(what, "dconf (Debian: dconf-service)", desktop, detail, size);
	return false;
}

size_t dconf_keys(const dconf_schema& schema, const setting& want, dconf_key* keys)
{
	size_t n = 0;
	for (; n < schema.count && n < max_dconf_keys; ++n) {
		const dconf_spec& k = schema.keys[n];
		keys[n] = {k.name, k.type, value_for(k.holds, want)};
	}
	return n;
}

const dconf_spec keyboard_keys[n_keyboard_keys] = {
	{"repeat", 'b', holds::on},
	{"delay", 'u', holds::delay},
	{"repeat-interval", 'u', holds::period},
};

bool dconf_apply(const dconf_schema& schema, const setting& want, char* detail, size_t size)
{
	dconf_key keys[max_dconf_keys];
	const size_t n = dconf_keys(schema, want, keys);
	return dconf_write(schema.dir, keys, n, schema.desktop, detail, size);
}

}  // namespace typra
