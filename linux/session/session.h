#ifndef TYPRA_LINUX_SESSION_SESSION_H
#define TYPRA_LINUX_SESSION_SESSION_H

namespace typra {

// What the environment shows about where the user types, read once per run.
// Null for an unset variable.
struct session {
	const char* display;         // DISPLAY
	const char* waylanddisplay;  // WAYLAND_DISPLAY
	const char* desktop;         // XDG_CURRENT_DESKTOP
	const char* swaysock;        // SWAYSOCK
	const char* compositor;      // name of the process serving the Wayland socket, if known
	bool vt;                     // the controlling terminal is a virtual console
	int compositorerror = 0;     // why compositor is unknown: errno or compositor.h's codes
};

// The real environment.
session readsession();

}  // namespace typra

#endif
