#ifndef TYPRA_LINUX_TARGETS_KDE_KDE_H
#define TYPRA_LINUX_TARGETS_KDE_KDE_H

#include <stddef.h>
#include <stdint.h>

#include "linux/target.h"
#include "linux/targets/kde/kconfig.h"

namespace typra {

// The AT table's rate a second as kcminputrc keeps it: "30", "2", "26.7".
void kde_rate(int rate_tenths, char* out, size_t size);

// The body of org.kde.kconfig.notify.ConfigChanged, a{saay}, naming the
// keys typra wrote; returns its size.
size_t kde_notify_body(uint8_t* out, size_t size);

// Whether a system kcminputrc, in each absolute entry of dirs (XDG_CONFIG_DIRS;
// /etc/xdg when it has none), makes [Keyboard] or a key of it immutable:
// KWin then ignores the user's lines. The line why into detail.
bool kde_system_lock(const char* dirs, char* detail, size_t size);

extern const target kde_target;

}  // namespace typra

#endif
