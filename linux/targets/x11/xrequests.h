#ifndef TYPRA_LINUX_TARGETS_X11_XREQUESTS_H
#define TYPRA_LINUX_TARGETS_X11_XREQUESTS_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/io/deadline.h"
#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xprotocol.h"

namespace typra {

// Sets the core keyboard's repeat (its master and every keyboard attached
// to it) on the X server DISPLAY names, through io, within wait: connect,
// setup with the cookie, XKB asked for, set, read back. An Xwayland server
// is left to its compositor. False with the cause and what helps in detail.
bool x_set_repeat(x11_io& io, const char* display, const budget& wait, const setting& want,
	char* detail, size_t size);

// True when held is the setting; otherwise what the server holds, and what
// helps, into detail.
bool check_held(const setting& want, const xkb_repeat& held, char* detail, size_t size);

}  // namespace typra

#endif
