#include "linux/store/inifile.h"

#include <stddef.h>
#include <string.h>

#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"
#include "text/text.h"

namespace typra {

bool iniedit::holds(const char* ini, size_t n, char* why, size_t whysize)
{
	for (size_t i = 0; i < keys_.n; ++i) {
		char held[32];
		if (!keys_.read(ini, n, keys_.group, keys_.keys[i], held, sizeof held) ||
			strcmp(held, values_[i]) != 0) {
			text w(why, whysize);
			w.add("[");
			w.add(keys_.group);
			w.add("] ");
			w.add(keys_.keys[i]);
			w.add(keys_.equals);
			w.add(values_[i]);
			return false;
		}
	}
	return true;
}

size_t iniedit::sized(size_t made, char* why, size_t whysize)
{
	if (made == 0)
		copy(why, whysize, "is larger than typra edits");
	return made;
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
