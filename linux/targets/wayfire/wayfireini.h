#ifndef TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIREINI_H
#define TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIREINI_H

#include <stddef.h>

namespace typra {

// wayfire.ini as wayfire's config library (wf-config) reads it: a # not
// after a backslash starts a comment, anywhere in a line; white space at a
// line's end is dropped; a line then ending in a backslash goes on into the
// next one; [name] starts a section (white space around it dropped), a
// section met again goes on; key = value sets an option of the section
// (white space around both dropped), the last one of a key counts; a line
// before any section, or without '=', is passed over.

// The value wayfire reads for key in [section]: true with it in out (cut to
// size), false when none sets it.
bool wayfire_value(
	const char* text, size_t n, const char* section, const char* key, char* out, size_t size);

// text with keys[i] of [section] set to values[i]: each line that sets one
// given the new value in place (a value that goes on over lines made one), a
// missing one added after the last option of the section's last
// occurrence, a missing section added at the end after a blank line, as
// wayfire writes them ("key = value"); every other byte as it was. The new
// length in out, or 0 when out is too small.
size_t wayfire_set(const char* text, size_t n, const char* section, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size);

}  // namespace typra

#endif
