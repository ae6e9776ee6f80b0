#ifndef TYPRA_LINUX_SESSION_DESKTOP_H
#define TYPRA_LINUX_SESSION_DESKTOP_H

#include <stddef.h>

#include "linux/session/session.h"

namespace typra {

// d serves the session: what a desktop's row is present on.
bool serves(const session& s, desktop d);

// The session belongs to another user than typra runs as: true, with why and
// what helps in detail. A row that writes a desktop's own store (its files or
// its session bus) calls this first and changes nothing when it is true.
bool foreignsession(const session& s, char* detail, size_t size);

// The desktops serving s, as readsession fills s.desktops: from
// s.waylanddisplay, s.compositor, s.currentdesktop, s.swaysock, s.display and
// s.busdesktops (the rules are at enum desktop).
unsigned finddesktops(const session& s);

// XDG_CURRENT_DESKTOP (a colon-separated list) names name, whole.
bool desktopnamed(const session& s, const char* name);

// The compositor is known and is one of comms (a null-terminated list of
// /proc/PID/comm names).
bool compositoris(const session& s, const char* const* comms);

extern const char* const swaycomms[];

// What the session bus shows: each desktop's own service, a name it owns
// while it runs (measured on Debian 12: mutter, KWin, xfsettingsd, muffin,
// mate-settings-daemon, lxqt-session).
struct busname {
	const char* name;
	typra::desktop desktop;
};
extern const busname busnames[];
extern const int nbusnames;

}  // namespace typra

#endif
