#include "linux/session/desktop.h"

#include <string.h>

#include "linux/session/session.h"
#include "text/text.h"

namespace typra {

namespace {

// The process serving the Wayland socket, as /proc/PID/comm names it.
struct servedby {
	const char* comm;
	typra::desktop desktop;
};
const servedby compositors[] = {
	{"gnome-shell", desktop::gnome},
	{"mutter", desktop::gnome},  // a bare mutter, as under test
	{"phoc", desktop::phosh},
	{"kwin_wayland", desktop::kde},
	{"sway", desktop::sway},
	{"labwc", desktop::labwc},
};

// XDG_CURRENT_DESKTOP's names, as each desktop's session sets them.
struct namedas {
	const char* name;
	typra::desktop desktop;
};
const namedas names[] = {
	{"GNOME", desktop::gnome},
	{"KDE", desktop::kde},
	{"XFCE", desktop::xfce},
	{"X-Cinnamon", desktop::cinnamon},
	{"MATE", desktop::mate},
	{"LXQt", desktop::lxqt},
};

}  // namespace

const char* const swaycomms[] = {"sway", nullptr};

const busname busnames[] = {
	{"org.gnome.Mutter.DisplayConfig", desktop::gnome},
	{"org.kde.KWin", desktop::kde},
	{"org.xfce.SettingsDaemon", desktop::xfce},
	{"org.cinnamon.Muffin.DisplayConfig", desktop::cinnamon},
	{"org.mate.SettingsDaemon", desktop::mate},
	{"org.lxqt.session", desktop::lxqt},
};
const int nbusnames = sizeof busnames / sizeof busnames[0];

bool serves(const session& s, desktop d)
{
	return (s.desktops & desktopbit(d)) != 0;
}

bool foreignsession(const session& s, char* detail, size_t size)
{
	if (s.owner < 0)
		return false;
	char number[12];
	const char* name = s.ownername;
	if (!name) {
		text n(number, sizeof number);
		n.number(static_cast<unsigned>(s.owner));
		name = number;
	}
	text out(detail, size);
	out.add("the session belongs to ");
	out.add(name);
	out.add("; run typra as ");
	out.add(name);
	out.add(", without sudo");
	return true;
}

unsigned finddesktops(const session& s)
{
	const bool wayland = s.waylanddisplay != nullptr;
	if (wayland && s.compositor) {
		for (const servedby& c : compositors) {
			if (strcmp(s.compositor, c.comm) != 0)
				continue;
			// sway is reached through SWAYSOCK alone; the unknown
			// compositor's row says so.
			if (c.desktop == desktop::sway && !s.swaysock)
				return 0;
			return desktopbit(c.desktop);
		}
		return 0;
	}
	unsigned found = 0;
	for (const namedas& n : names)
		if (desktopnamed(s, n.name))
			found |= desktopbit(n.desktop);
	// In an X11 session a SWAYSOCK is left over from elsewhere.
	if (s.swaysock && (wayland || !s.display))
		found |= desktopbit(desktop::sway);
	if (found == 0 && !wayland)
		found = s.busdesktops;
	return found;
}

bool desktopnamed(const session& s, const char* name)
{
	if (!s.currentdesktop)
		return false;
	const size_t n = strlen(name);
	for (const char* p = s.currentdesktop;;) {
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

}  // namespace typra
