#include "linux/session/desktop.h"

#include <string.h>

namespace typra {

const char* const swaycomms[] = {"sway", nullptr};
// GNOME Shell, or a bare mutter (as under test).
const char* const gnomecomms[] = {"gnome-shell", "mutter", nullptr};
const char* const kdecomms[] = {"kwin_wayland", nullptr};

bool desktopnamed(const session& s, const char* name)
{
	if (!s.desktop)
		return false;
	const size_t n = strlen(name);
	for (const char* p = s.desktop;;) {
		const char* end = strchr(p, ':');
		const size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
		if (len == n && strncmp(p, name, n) == 0)
			return true;
		if (!end)
			return false;
		p = end + 1;
	}
}

bool compositoris(const session& s, const char* const* comms)
{
	if (!s.compositor)
		return false;
	for (; *comms; ++comms)
		if (strcmp(s.compositor, *comms) == 0)
			return true;
	return false;
}

bool waylandserved(const session& s, const char* const* comms)
{
	return !s.waylanddisplay || !s.compositor || compositoris(s, comms);
}

bool swaysession(const session& s)
{
	// In an X11 session a SWAYSOCK is left over from elsewhere.
	const bool x11 = s.display && !s.waylanddisplay;
	return s.swaysock && !x11 && waylandserved(s, swaycomms);
}

bool gnomesession(const session& s)
{
	return desktopnamed(s, "GNOME") && waylandserved(s, gnomecomms);
}

bool kdesession(const session& s)
{
	return desktopnamed(s, "KDE") && waylandserved(s, kdecomms);
}

}  // namespace typra
