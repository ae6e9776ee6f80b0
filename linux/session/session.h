#ifndef TYPRA_LINUX_SESSION_SESSION_H
#define TYPRA_LINUX_SESSION_SESSION_H

#include <stdint.h>

namespace typra {

// The desktops typra knows, each one bit of session::desktops. A row asks
// serves(s, desktop::NAME) (desktop.h) to learn whether its desktop serves
// the session; readsession decides that once, from what serves the session:
// - on Wayland, the process serving the socket alone (a desktop variable
//   inherited into another compositor's session is not followed), or
//   XDG_CURRENT_DESKTOP when that process can't be found;
// - elsewhere, XDG_CURRENT_DESKTOP (a colon-separated list, names whole and
//   case as written), else which desktop's own service has its name on the
//   session bus.
// phoc (Phosh) follows GNOME's keys: it is desktop::phosh, not gnome.
enum class desktop : uint8_t { gnome, phosh, kde, sway, labwc, xfce, cinnamon, mate, lxqt };

constexpr unsigned desktopbit(desktop d)
{
	return 1u << static_cast<unsigned>(d);
}

// What the environment and the session's sockets show about where the user
// types, read once per run. Null for an unset variable.
struct session {
	const char* display;         // DISPLAY
	const char* waylanddisplay;  // WAYLAND_DISPLAY, or the live socket found in runtimedir
	const char* currentdesktop;  // XDG_CURRENT_DESKTOP
	const char* swaysock;        // SWAYSOCK
	const char* runtimedir;      // XDG_RUNTIME_DIR, else /run/user/UID when that is ours
	const char* compositor;      // name of the process serving the Wayland socket, if known
	unsigned desktops;           // desktopbit()s of the desktops serving the session
	unsigned busdesktops;        // desktopbit()s of those whose service is on the bus
	bool vt;                     // the controlling terminal is a virtual console
	bool foundwayland;           // waylanddisplay was found in runtimedir, not given
	int compositorerror = 0;     // why compositor is unknown: errno or compositor.h's codes
	// Whose session it is. owner is the user serving the Wayland socket, the
	// local X server or the session bus when that is not the user typra runs
	// as, else -1; a desktop's own store is then left alone (foreignsession()).
	int owner = -1;
	const char* ownername;  // owner's login name, or its number
	int xowner = -1;        // uid serving the local X display, off Wayland; -1 unknown
	const char* xserver;    // that process's name (/proc/PID/comm), when visible
};

// The real environment.
session readsession();

}  // namespace typra

#endif
