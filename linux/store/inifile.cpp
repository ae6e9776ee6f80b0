#include "linux/store/inifile.h"

#include <stddef.h>
#include <string.h>

#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"
#include "text/text.h"

namespace typra {

bool iniholds(const inikeys& keys, const char* const* values, const char* ini, size_t n, char* why,
	size_t whysize)
{
	for (size_t i = 0; i < keys.n; ++i) {
		char held[32];
		if (!keys.read(ini, n, keys.group, keys.keys[i], held, sizeof held) ||
			strcmp(held, values[i]) != 0) {
			text w(why, whysize);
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

size_t inisized(size_t made, char* why, size_t whysize)
{
	if (made == 0)
		copy(why, whysize, "is larger than typra edits");
	return made;
}

void inibuilder::put(const char* p, size_t n)
{
	if (used_ + n > size_) {
		over_ = true;
		return;
	}
	memcpy(out_ + used_, p, n);
	used_ += n;
}

void inibuilder::put(const char* s)
{
	put(s, strlen(s));
}

void inimissing(inibuilder& b, const char* const* keys, const char* const* values, size_t count,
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

bool iniwrite(int where, const rewritejob& job, fileedit& edit, rewriteio& io, const char* later,
	char* detail, size_t size)
{
	if (where) {
		copy(detail, size, fileerror(where));
		return false;
	}
	if (rewrite(job, edit, detail, size, io) == rewritten::done)
		return true;
	if (later) {
		text out(detail + strlen(detail), size - strlen(detail));
		out.add(later);
	}
	return false;
}

}  // namespace typra
