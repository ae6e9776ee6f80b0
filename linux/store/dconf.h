#ifndef TYPRA_LINUX_STORE_DCONF_H
#define TYPRA_LINUX_STORE_DCONF_H

#include <stddef.h>
#include <stdint.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"
#include "linux/store/holds.h"

namespace typra {

// A key typra sets in dconf and the value it sets.
struct dconf_key {
	const char* name;  // under the directory, e.g. "delay"
	char type;         // 'b', 'u' or 'i'
	uint32_t number;
};

// A dconf changeset: the GVariant a{smv} that dconf's Writer.Change takes,
// in GVariant's little-endian serialization, setting every key of dir (a
// path ending in '/') at once. Returns its size, 0 when it doesn't fit.
size_t dconf_changeset(
	const char* dir, const dconf_key* keys, size_t count, uint8_t* out, size_t size);

// The number a key holds in dconf's database, a GVDB file: type 'u', 'i'
// (its bits) or 'b' (as 0 or 1). False when the key isn't there with that type, or the
// file isn't a little-endian GVDB file.
bool dconf_value(const uint8_t* db, size_t n, const char* key, char type, uint32_t& value);

// Sends the keys to the user's dconf writer on the session bus and reads
// them back from the user's database. False with the cause and what helps
// in detail; desktop names the session typra should run in.
bool dconf_write(const char* dir, const dconf_key* keys, size_t count, const char* desktop,
	char* detail, size_t size);

// A desktop's keyboard keys in dconf: where they are, their types and what
// each holds, and the desktop's name for the diagnostic.
struct dconf_spec {
	const char* name;
	char type;
	typra::holds holds;
};
struct dconf_schema {
	const char* dir;  // ending in '/'
	const dconf_spec* keys;
	size_t count;  // at most max_dconf_keys
	const char* desktop;
};
constexpr size_t max_dconf_keys = 8;

// The schema's keys with the values want gives them, into keys (room for
// max_dconf_keys); returns how many.
size_t dconf_keys(const dconf_schema& schema, const setting& want, dconf_key* keys);

// dconf_write of the schema's keys for want.
bool dconf_apply(const dconf_schema& schema, const setting& want, char* detail, size_t size);

// The keys of GNOME's keyboard schema, which Phosh and Cinnamon's share.
constexpr size_t n_keyboard_keys = 3;
extern const dconf_spec keyboard_keys[n_keyboard_keys];

// A dconf desktop's apply: dconf_apply of schema.
template <const dconf_schema& schema>
bool dconf_target_apply(const session& /*s*/, const setting& want, char* detail, size_t size)
{
	return dconf_apply(schema, want, detail, size);
}

}  // namespace typra

#endif
