#ifndef TYPRA_LINUX_TARGETS_LABWC_LABWC_H
#define TYPRA_LINUX_TARGETS_LABWC_LABWC_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/labwc/labwcio.h"
#include "linux/targets/labwc/rcxml.h"

namespace typra {

// The running labwc of this user: LABWC_PID, which labwc gives its clients,
// when that is a labwc of this user's; else the process serving the
// Wayland socket, when that is one. 0 and its pid, or the cause in detail.
bool labwcpid(labwcio& io, const session& s, int& pid, char* detail, size_t size);

// Writes want into the user's rc.xml (XDG_CONFIG_HOME/labwc, or
// ~/.config/labwc), starting from the system's one (XDG_CONFIG_DIRS, or
// /etc/xdg) when the user has none, reads it back, then asks the running
// labwc to reload it.
bool labwcapply(labwcio& io, const session& s, const setting& want, char* detail, size_t size);

// labwc (labwc(1), labwc-config(5)): present when labwc serves the Wayland
// socket.
extern const target labwctarget;

}  // namespace typra

#endif
