/*
 * Offers the X server as a desktop target: present looks at the session's two display variables,
 * and apply hands the setting to x_set_repeat, which does the whole exchange.
 */
#include "linux/targets/x11/x11.h"

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/io/deadline.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xrequests.h"

namespace typra {

namespace {

// The whole exchange, connect to read-back, gets this long.
constexpr int budget_ms = 1500;

bool present(const session& s)
{
	return s.display && !s.wayland_display;
}

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	// Made anew for each call, so no socket or buffered bytes carry over.
	system_x11 io;
	return x_set_repeat(io, s.display, budget_for(budget_ms), want, detail, size);
}

}  // namespace

const target x11_target = {"X11", kind::desktop, present, apply};

}  // namespace typra
