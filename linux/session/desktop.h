#ifndef TYPRA_LINUX_SESSION_DESKTOP_H
#define TYPRA_LINUX_SESSION_DESKTOP_H

#include <stddef.h>

#include "linux/session/session.h"

namespace typra {

// d (one of s.known) serves the session: what a desktop's row is present on.
bool serves(const session& s, const signs& d);

// The session belongs to another user than typra runs as: true, with why and
// what helps in detail. A row that writes a desktop's own store (its files or
// its session bus) calls this first and changes nothing when it is true.
bool foreignsession(const session& s, char* detail, size_t size);

// The desktops serving s, as readsession fills s.desktops: from
// s.waylanddisplay, s.compositor, s.leaders, s.currentdesktop, s.swaysock,
// s.display and s.busdesktops (the rules are at struct signs), bit i for s.known[i].
unsigned finddesktops(const session& s);

// XDG_CURRENT_DESKTOP (a colon-separated list) names name, whole.
bool desktopnamed(const session& s, const char* name);

// The known desktop whose compositor serves the Wayland socket, or null.
const signs* compositordesktop(const session& s);

}  // namespace typra

#endif
