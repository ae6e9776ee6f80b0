#include "linux/targets/kde/kconfig.h"

#include <string.h>

namespace typra {

namespace {

// A line without its ending, spaces around it dropped.
void trimmed(const char*& p, const char*& end)
{
	while (p < end && (*p == ' ' || *p == '\t'))
		++p;
	while (end > p && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
		--end;
}

}  // namespace

bool kconfigvalue(
	const char* ini, size_t n, const char* group, const char* key, char* out, size_t size)
{
	const size_t grouplen = strlen(group);
	const size_t keylen = strlen(key);
	const char* end = ini + n;
	bool ingroup = false;
	const char* value = nullptr;  // the last one counts, as in KConfig
	size_t len = 0;
	for (const char* line = ini; line < end;) {
		const char* eol = static_cast<const char*>(memchr(line, '\n', end - line));
		const char* next = eol ? eol + 1 : end;
		const char* p = line;
		const char* stop = eol ? eol : end;
		trimmed(p, stop);
		if (p < stop && *p == '[') {
			ingroup = static_cast<size_t>(stop - p) == grouplen + 2 &&
				  memcmp(p + 1, group, grouplen) == 0 && stop[-1] == ']';
		} else if (ingroup && static_cast<size_t>(stop - p) > keylen &&
			   memcmp(p, key, keylen) == 0) {
			const char* q = p + keylen;
			while (q < stop && (*q == ' ' || *q == '\t'))
				++q;
			if (q < stop && *q == '=') {
				value = q + 1;
				trimmed(value, stop);
				len = static_cast<size_t>(stop - value);
			}
		}
		line = next;
	}
	if (value && size > 0) {
		const size_t k = len < size - 1 ? len : size - 1;
		memcpy(out, value, k);
		out[k] = '\0';
	}
	return value != nullptr;
}

}  // namespace typra
