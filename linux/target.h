#ifndef TYPRA_LINUX_TARGET_H
#define TYPRA_LINUX_TARGET_H

#include <stddef.h>

#include "kbdservice/setting.h"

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
	bool desktoppresent;         // some desktop target is present; set by choose()
	int compositorerror = 0;     // why compositor is unknown: errno or compositor.h's codes
};

// A place that keeps key repeat. apply() sets it, reads it back and returns
// true only when the place now holds the setting; otherwise it writes the
// cause and what helps into detail (NUL-terminated, cut to size).
struct target {
	const char* name;  // for the diagnostic
	bool desktop;      // a desktop's own repeat: the console behind it is left alone
	bool (*present)(const session& s);
	bool (*apply)(const session& s, const setting& want, char* detail, size_t size);
};

constexpr int maxtargets = 16;

// Every target, desktops first, the console last.
extern const target* const targets[];
extern const int ntargets;

// The targets present in s, in table order, into chosen (room for
// maxtargets); returns how many.
// Sets s.desktoppresent first, which the console's presence depends on.
int choose(session& s, const target* const* table, int n, const target** chosen);

// Applies want to every chosen target. Returns the length of the one line
// for standard error when any of them did not take it, 0 when all did.
size_t applyall(const session& s, const setting& want, const target* const* chosen, int count,
	char* line, size_t size);

// The real environment.
session readsession();

}  // namespace typra

#endif
