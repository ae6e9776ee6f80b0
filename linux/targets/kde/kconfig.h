#ifndef TYPRA_LINUX_TARGETS_KDE_KCONFIG_H
#define TYPRA_LINUX_TARGETS_KDE_KCONFIG_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// A KConfig file (kcminputrc) as KConfig reads it, KF5's and KF6's alike:
// lines trimmed, '#' comments; a group header [A][B] (nested names, escapes
// decoded, what follows its last ']' ignored; an ill-formed one keeps the
// group before it); a group's sections merged; key[$i] and [group][$i]
// immutable, a [$i] header the whole file; key[$d] deleted; key[xx] another
// locale's key, key[] one that shadows key; \s \t \n \r \\ \xHH escapes.

// The value KConfig reads for key in [group]: false when it reads none.
// The value is cut to fit out.
bool kconfig_value(
	const char* ini, size_t n, const char* group, const char* key, char* out, size_t size);

// What keeps KConfig's own writers from changing the keys.
enum class kconfig_lock : uint8_t { none, file, group, key };

struct kconfig_edit {
	size_t n;             // the new text's size, 0 when none was made
	kconfig_lock locked;  // why none was: immutable
	size_t key;           // the immutable key's index
};

// Whether ini keeps KConfig from changing keys of [group]: n is 0.
kconfig_edit kconfig_locked(
	const char* ini, size_t n, const char* group, const char* const* keys, size_t count);

// ini with keys[i] of [group] set to values[i] (plain text, no escapes
// needed): every line that sets one given the value in place, the ones
// read as absent (none, or deleted after the last such line) added after
// the last line of the group's last section, a missing group added at the
// end after a blank line, in the file's line ending; every other byte as
// it was. n == 0 and locked == none: it doesn't fit out.
kconfig_edit kconfig_set(const char* ini, size_t n, const char* group, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size);

}  // namespace typra

#endif
