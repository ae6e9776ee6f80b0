/*
 * Answers questions about the session that desktop targets share: which desktop it names, which
 * compositor serves it and where its configuration files lie.
 */
#include "linux/desktop.h"

#include <stdlib.h>
#include <string.h>

#include "linux/text.h"

namespace typra {

bool desktopnamed(const session& s, const char* name)
{
	if (!s.desktop)
		return false;
	const size_t len = strlen(name);
	for (const char* p = s.desktop;;) {
		// Whole entries are compared, case included: in "ubuntu:GNOME", "ubuntu" has 6 characters
		// against 5, so the search moves past the colon and matches "GNOME".
		const char* colon = strchr(p, ':');
		const size_t n = colon ? static_cast<size_t>(colon - p) : strlen(p);
		if (n == len && memcmp(p, name, n) == 0)
			return true;
		if (!colon)
			return false;
		p = colon + 1;
	}
}

bool servedbyoneof(const session& s, const char* const* names, int n)
{
	if (!s.waylanddisplay || !s.compositor)
		return true;
	for (int i = 0; i < n; ++i)
		if (strcmp(s.compositor, names[i]) == 0)
			return true;
	return false;
}

bool configpath(const char* file, char* path, size_t size)
{
	const char* config = getenv("XDG_CONFIG_HOME");
	const char* home = getenv("HOME");
	text out(path, size);
	// An empty variable counts as unset.
	if (config && *config) {
		out.add(config);
	} else if (home && *home) {
		out.add(home);
		out.add("/.config");
	} else {
		return false;
	}
	out.add("/");
	out.add(file);
	return true;
}

}  // namespace typra
