#ifndef TYPRA_LINUX_TARGETS_LABWC_LABWC_H
#define TYPRA_LINUX_TARGETS_LABWC_LABWC_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/labwc/labwcio.h"

namespace typra {

// The labwc serving the session's Wayland socket, when it is this user's:
// true and its pid, or false with the cause in detail.
bool labwc_pid(labwc_io& io, const session& s, int& pid, char* detail, size_t size);

// Writes want into the rc.xml that labwc reads (its -c FILE or -C DIR, else
// XDG_CONFIG_HOME/labwc or ~/.config/labwc), starting from the system's one
// (XDG_CONFIG_DIRS, or /etc/xdg) when the user has none and labwc would
// read that, reads it back, then asks that labwc to reload it. Nothing is
// written unless that labwc is found.
bool labwc_apply(labwc_io& io, const session& s, const setting& want, char* detail, size_t size);

// labwc (labwc(1), labwc-config(5)): present when labwc serves the Wayland
// socket.
extern const target labwc_target;

}  // namespace typra

#endif
