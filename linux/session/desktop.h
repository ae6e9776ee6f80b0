#ifndef TYPRA_LINUX_SESSION_DESKTOP_H
#define TYPRA_LINUX_SESSION_DESKTOP_H

#include <stddef.h>

#include "linux/session/session.h"

namespace typra {

// d (one of s.known) serves the session: what a desktop's target is present on.
bool serves(const session& s, const signs& d);

// The session belongs to another user than typra runs as: true, with why and
// what helps in detail. apply_all() asks it for every target that writes
// the user's store (target::user_store) and applies none of them when it is true.
bool foreign_session(const session& s, char* detail, size_t size);

// The desktops serving s, as read_session fills s.desktops: from
// s.wayland_display, s.compositor, s.leaders, s.current_desktop, s.sway_sock,
// s.display and s.bus_desktops (the rules are at struct signs), bit i for s.known[i].
unsigned find_desktops(const session& s);

// The first desktop of among (bits of s.known) that XDG_CURRENT_DESKTOP
// names, in the list's order (its first entry is the desktop itself, the
// rest those it borrows from): its bit, or 0.
unsigned first_named(const session& s, unsigned among);

// The known desktop whose compositor serves the Wayland socket, or null.
const signs* compositor_desktop(const session& s);

}  // namespace typra

#endif
