#ifndef TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIRE_H
#define TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIRE_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/io/rewriteio.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/wayfire/wayfireio.h"

namespace typra {

// wayfire: [input] kb_repeat_delay (ms) and kb_repeat_rate (a second) of
// the file it reads, which it reloads by itself when the file changes.
// Present when wayfire serves the Wayland socket.
extern const target wayfire_target;

// The file wayfire reads: WAYFIRE_CONFIG_FILE, which it gives its clients;
// else XDG_CONFIG_HOME (or ~/.config)/wayfire/wayfire.ini where that is
// there (wayfire 0.10 on), else .../wayfire.ini. 0, or an error
// (userfile.h's), with a relative WAYFIRE_CONFIG_FILE EINVAL.
int wayfire_file(wayfire_io& io, char* path, size_t size);

// The target's work, its file rewritten through files.
bool wayfire_apply(wayfire_io& io, rewrite_io& files, const session& s, const setting& want,
	char* detail, size_t size);

}  // namespace typra

#endif
