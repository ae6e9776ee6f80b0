#ifndef TYPRA_LINUX_IO_ERRORS_H
#define TYPRA_LINUX_IO_ERRORS_H

namespace typra {

// A step fails with 0 for none, a positive errno, or one of typra's own
// causes below: negative, all in this one list so that no two mean the same
// number.
constexpr int no_home = -1;         // neither XDG_CONFIG_HOME nor HOME is set
constexpr int not_regular = -2;     // a FIFO, a device or a directory, not read
constexpr int no_runtime_dir = -3;  // a relative WAYLAND_DISPLAY and no XDG_RUNTIME_DIR
constexpr int no_pid = -4;          // the peer's pid is not visible (another pid namespace)
constexpr int foreign_link = -5;    // a symbolic link to what another user owns
constexpr int not_absolute = -6;    // a path that does not start at /

// What an error means, for a diagnostic: strerror's text for an errno.
const char* error_text(int error);

}  // namespace typra

#endif
