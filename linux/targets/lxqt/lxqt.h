#ifndef TYPRA_LINUX_TARGETS_LXQT_LXQT_H
#define TYPRA_LINUX_TARGETS_LXQT_LXQT_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/io/rewriteio.h"
#include "linux/session/session.h"
#include "linux/target.h"

namespace typra {

// lxqt/session.conf's [Keyboard] delay and interval, which lxqt-session
// applies when it starts; X11's target sets the repeat now.
extern const target lxqt_target;

// The target's work, its file's steps through io: written under QSettings'
// own lock (session.conf.lock), read back.
bool lxqt_apply(rewrite_io& io, const session& s, const setting& want, char* detail, size_t size);

}  // namespace typra

#endif
