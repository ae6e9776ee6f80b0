#ifndef TYPRA_LINUX_TARGETS_LXDE_KEYFILE_H
#define TYPRA_LINUX_TARGETS_LXDE_KEYFILE_H

#include <stddef.h>

namespace typra {

// An INI text as GLib's GKeyFile reads it (lxsession's desktop.conf): lines
// end at LF (a CR before it dropped); a line is blank, a # comment, a
// [group] (spaces and tabs after the ']' only), or key=value, each after
// leading white space. A group met again goes on; a key set again takes the
// last value. Any other line, or a key before the first group, fails the
// whole file.

// The line number (from 1) of the first line GKeyFile fails on, or 0.
size_t keyfile_fault(const char* text, size_t n);

// The value GKeyFile reads for key in [group]: true with it in out (cut to
// size), false when none sets it or the file fails.
bool keyfile_value(
	const char* text, size_t n, const char* group, const char* key, char* out, size_t size);

// text with keys[i] of [group] set to values[i]: each line that sets one
// given the new value in place, a missing one added after the last key of
// the group's last section, a missing group added at the end after a blank
// line; every other byte as it was. The new length in out, or 0 when text
// fails (keyfile_fault()) or out is too small.
size_t keyfile_set(const char* text, size_t n, const char* group, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size);

}  // namespace typra

#endif
