#ifndef TYPRA_LINUX_TARGETS_X11_X11_H
#define TYPRA_LINUX_TARGETS_X11_X11_H

#include "linux/target.h"

namespace typra {

// The X server's XKB controls for the core keyboard: present when DISPLAY is
// set and WAYLAND_DISPLAY is not (Xwayland takes its repeat from the
// compositor).
extern const target x11_target;

}  // namespace typra

#endif
