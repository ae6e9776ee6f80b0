#ifndef TYPRA_LINUX_SESSION_SESSION_H
#define TYPRA_LINUX_SESSION_SESSION_H

namespace typra {

// What shows that a desktop serves the session; each desktop's target holds its
// own (target.h). read_session decides once which desktops serve it
// (find_desktops(), desktop.h), from what serves the session before what
// the environment says:
// - on Wayland, the process serving the socket alone (a desktop variable
//   inherited into another compositor's session is not followed), or
//   XDG_CURRENT_DESKTOP when that process can't be found;
// - elsewhere, its session process, where a variable of its own names a
//   live one of this user's; else the desktop whose own service has its
//   name on the session bus; XDG_CURRENT_DESKTOP picks among several
//   there, and stands alone only where none is (no bus, or a bus that
//   does not answer).
// XDG_CURRENT_DESKTOP is a colon-separated list, names whole and case as
// written; its first entry typra knows is the desktop (Phosh:GNOME is
// Phosh).
struct signs {
	const char* const* comms;  // its compositor's /proc/PID/comm names, null-ended
	const char* const* names;  // its XDG_CURRENT_DESKTOP names, null-ended
	const char* bus_name;      // a name its service owns on the bus while it runs (Debian 12)
	bool sway_sock;            // reached through SWAYSOCK: present where that is set
	const char* pid_var = nullptr;   // what its session process tells its children its pid in
	const char* pid_comm = nullptr;  // that process's /proc/PID/comm
};

// What the environment and the session's sockets show about where the user
// types, read once per run. Null for an unset variable.
struct session {
	const char* display;          // DISPLAY
	const char* wayland_display;  // WAYLAND_DISPLAY, or the live socket found in runtime_dir
	const char* current_desktop;  // XDG_CURRENT_DESKTOP
	const char* sway_sock;      // SWAYSOCK, else the IPC socket of the sway serving the session
	const char* runtime_dir;    // XDG_RUNTIME_DIR, else /run/user/UID when that is ours
	const char* compositor;     // name of the process serving the Wayland socket, if known
	const signs* const* known;  // the desktops typra knows, in table order
	int n_known;                // at most 32: bit i of the masks is known[i]
	unsigned desktops;          // the desktops serving the session
	unsigned bus_desktops;      // those whose service is on the bus
	unsigned leaders = 0;       // those whose session process runs (signs::pid_var)
	int leader = 0;             // that process's pid
	bool vt;                    // the controlling terminal is a virtual console
	bool found_wayland;         // wayland_display was found in runtime_dir, not given
	int compositor_error = 0;   // why compositor is unknown: errno or compositor.h's codes
	// Whose session it is. owner is the first of the users serving the
	// Wayland socket, the local X server or the session bus, owning the
	// runtime dir, or named by SUDO_UID that is not the user typra runs as,
	// else -1; the targets that write the user's store then change nothing
	// (apply_all(), foreign_session()).
	int owner = -1;
	const char* owner_name;  // owner's login name, or its number
	int x_owner = -1;        // uid serving the local X display, off Wayland; -1 unknown
	const char* xserver;     // that process's name (/proc/PID/comm), when visible
};

// The real environment, among the known desktops.
session read_session(const signs* const* known, int n_known);

}  // namespace typra

#endif
