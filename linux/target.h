#ifndef TYPRA_LINUX_TARGET_H
#define TYPRA_LINUX_TARGET_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"

namespace typra {

// What a row is: a desktop's own repeat, or a fallback for where no desktop
// is (the console behind a desktop is left alone).
enum class kind { desktop, fallback };

// A place that keeps key repeat. apply() sets it, reads it back and returns
// true only when the place now holds the setting; otherwise it writes the
// cause and what helps into detail (NUL-terminated, cut to size).
struct target {
	const char* name;  // for the diagnostic
	typra::kind kind;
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

}  // namespace typra

#endif
