#ifndef TYPRA_LINUX_SESSION_DESKTOP_H
#define TYPRA_LINUX_SESSION_DESKTOP_H

#include <stddef.h>

#include "linux/session/session.h"

namespace typra {

// d (one of s.known) serves the session: what a desktop's row is present on.
bool serves(const session& s, const signs& d);

// The session belongs to another user than typra runs as: true, with why and
// what helps in detail. applyall() asks it for every row that writes the
// user's store (target::userstore) and applies none of them when it is true.
bool foreignsession(const session& s, char* detail, size_t size);

// The desktops serving s, as readsession fills s.desktops: from
// s.waylanddisplay, s.compositor, s.leaders, s.currentdesktop, s.swaysock,
// s.display and s.busdesktops (the rules are at struct signs), bit i for s.known[i].
unsigned finddesktops(const session& s);

// The first desktop of among (bits of s.known) that XDG_CURRENT_DESKTOP
// names, in the list's order (its first entry is the desktop itself, the
// rest those it borrows from): its bit, or 0.
unsigned firstnamed(const session& s, unsigned among);

// The known desktop whose compositor serves the Wayland socket, or null.
const signs* compositordesktop(const session& s);

}  // namespace typra

#endif
