#ifndef TYPRA_LINUX_TARGETS_LXQT_QSETTINGS_H
#define TYPRA_LINUX_TARGETS_LXQT_QSETTINGS_H

#include <stddef.h>

namespace typra {

// The value Qt's QSettings (IniFormat) reads for key in [group] of an INI
// text: from the last line that sets it in any such section (keys before
// the first section are in General), spaces around it dropped, one pair of
// quotes taken off, a ; comment after it dropped. False when none sets it.
bool qsettings_value(
	const char* ini, size_t n, const char* group, const char* key, char* out, size_t size);

// ini with keys[i] of [group] set to values[i], as QSettings writes them
// (key=value): each line that sets one rewritten in place, the missing
// ones added after the last line of the group's last section, a missing
// section added at the end after a blank line; every other byte as it was.
// Returns the size of the text in out, 0 when it doesn't fit.
size_t qsettings_set(const char* ini, size_t n, const char* group, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size);

}  // namespace typra

#endif
