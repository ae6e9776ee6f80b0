/*
 * Holds the steps that settings-file formats share: ini_builder assembles the new text,
 * ini_missing() adds the lines it lacked, and ini_sized() turns a length of 0 into a reason.
 * ini_write() passes the edit to rewrite(), while ini_holds() checks a text through the format's
 * own reader.
 */
#include "linux/store/inifile.h"

#include <stddef.h>
#include <string.h>

#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"
#include "text/text.h"

namespace typra {

bool ini_holds(const ini_keys& keys, const char* const* values, const char* ini, size_t n,
	char* why, size_t why_size)
{
	for (size_t i = 0; i < keys.n; ++i) {
		char held[32];
		if (!keys.read(ini, n, keys.group, keys.keys[i], held, sizeof held) ||
			strcmp(held, values[i]) != 0) {
			// Only the first key that differs is reported.
			text w(why, why_size);
			w.add("[");
			w.add(keys.group);
			w.add("] ");
			w.add(keys.keys[i]);
			w.add(keys.equals);
			w.add(values[i]);
			return false;
		}
	}
	return true;
}

size_t ini_sized(size_t made, char* why, size_t why_size)
{
	if (made == 0)
		copy(why, why_size, "is larger than typra edits");
	return made;
}

void ini_builder::put(const char* p, size_t n)
{
	// A piece goes in whole or not at all. A shorter one may still fit later, but over_ stays set,
	// so done() gives 0.
	if (used_ + n > size_) {
		over_ = true;
		return;
	}
	memcpy(out_ + used_, p, n);
	used_ += n;
}

void ini_builder::put(const char* s)
{
	put(s, strlen(s));
}

void ini_missing(ini_builder& b, const char* const* keys, const char* const* values, size_t count,
	const bool* have, const char* equals, const char* ending)
{
	for (size_t i = 0; i < count; ++i) {
		if (have[i])
			continue;
		b.put(keys[i]);
		b.put(equals);
		b.put(values[i]);
		b.put(ending);
	}
}

bool ini_write(int where, const rewrite_job& job, file_edit& edit, rewrite_io& io,
	const char* later, char* detail, size_t size)
{
	if (where) {
		copy(detail, size, file_error(where));
		return false;
	}
	if (rewrite(job, edit, detail, size, io) == rewritten::done)
		return true;
	if (later) {
		// Continues at the NUL of the message already in detail, within the room left.
		text out(detail + strlen(detail), size - strlen(detail));
		out.add(later);
	}
	return false;
}

}  // namespace typra
