#ifndef TYPRA_LINUX_TARGETS_LXDE_LXDE_H
#define TYPRA_LINUX_TARGETS_LXDE_LXDE_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/io/rewriteio.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/lxde/lxdeio.h"

namespace typra {

// lxsession's desktop.conf, [Keyboard] Delay and Interval (ms), which
// lxsession applies when it starts and whenever the file changes; X11's target
// sets the repeat now. Present when lxsession runs as _LXSESSION_PID says,
// else by XDG_CURRENT_DESKTOP=LXDE, else its name on the bus.
extern const target lxde_target;

// The session name lxsession was started with (-s NAME, --session=NAME),
// "LXDE" when none, from its arguments args[0, n); null for one that is no
// folder's name.
const char* lxde_session(const char* args, size_t n, char* name, size_t size);

// The target's work: the user's desktop.conf of lxsession's session, else the
// system's (XDG_CONFIG_DIRS, /etc/xdg) started from, rewritten through io.
bool lxde_apply(lxde_io& io, rewrite_io& files, const session& s, const setting& want, char* detail,
	size_t size);

}  // namespace typra

#endif
