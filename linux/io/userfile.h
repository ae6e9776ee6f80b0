#ifndef TYPRA_LINUX_IO_USERFILE_H
#define TYPRA_LINUX_IO_USERFILE_H

#include <stddef.h>

namespace typra {

// $XDG_CONFIG_HOME/file, or $HOME/.config/file, where the desktops keep
// their settings; false when neither is set.
bool configpath(const char* file, char* path, size_t size);

// The whole of a settings file into buf: 0, or errno (EFBIG when it is
// larger than size).
int readfile(const char* path, void* buf, size_t size, size_t& n);

}  // namespace typra

#endif
