#ifndef TYPRA_LINUX_SESSION_DESKTOP_H
#define TYPRA_LINUX_SESSION_DESKTOP_H

#include "linux/session/session.h"

namespace typra {

// XDG_CURRENT_DESKTOP (a colon-separated list) names name, whole.
bool desktopnamed(const session& s, const char* name);

// The compositor is known and is one of comms (a null-terminated list of
// /proc/PID/comm names).
bool compositoris(const session& s, const char* const* comms);

// Nothing rules out that one of comms serves the session: not on Wayland, the
// compositor unknown, or it is one of them. A desktop variable inherited into
// another compositor's session fails this.
bool waylandserved(const session& s, const char* const* comms);

// The comm names of the compositors each known desktop runs.
extern const char* const swaycomms[];
extern const char* const gnomecomms[];
extern const char* const kdecomms[];

// Whether each known desktop's own target serves the session.
bool swaysession(const session& s);   // SWAYSOCK
bool gnomesession(const session& s);  // XDG_CURRENT_DESKTOP has GNOME
bool kdesession(const session& s);    // XDG_CURRENT_DESKTOP has KDE

}  // namespace typra

#endif
