#ifndef TYPRA_LINUX_TARGETS_WAYLAND_WAYLAND_H
#define TYPRA_LINUX_TARGETS_WAYLAND_WAYLAND_H

#include <stddef.h>

#include "linux/target.h"

namespace typra {

// Why typra can't set the repeat of the compositor in s, into detail:
// compositor names it when known, else error says why it couldn't be found.
size_t unknown_compositor(const session& s, int error, char* detail, size_t size);

// A Wayland compositor no other target knows: the fallback under
// WAYLAND_DISPLAY when no desktop's target serves the session; it never takes
// the setting, and says which compositor it found.
extern const target wayland_target;

}  // namespace typra

#endif
