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
constexpr int budgetms = 1500;

bool present(const session& s)
{
	return s.display && !s.waylanddisplay;
}

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	systemx11 io;
	return xsetrepeat(io, s.display, budgetfor(budgetms), want, detail, size);
}

}  // namespace

const target x11target = {"X11", kind::desktop, present, apply};

}  // namespace typra
