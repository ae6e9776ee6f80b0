#ifndef TYPRA_LINUX_DESKTOP_H
#define TYPRA_LINUX_DESKTOP_H

#include "linux/target.h"

namespace typra {

// XDG_CURRENT_DESKTOP names it: a colon-separated list, as in "ubuntu:GNOME".
bool desktopnamed(const session& s, const char* name);

// Not on Wayland, or the process serving the Wayland socket is one of the n
// names, or it is unknown.
bool servedbyoneof(const session& s, const char* const* names, int n);

// $XDG_CONFIG_HOME/file, or $HOME/.config/file; false when neither is set.
bool configpath(const char* file, char* path, size_t size);

}  // namespace typra

#endif
