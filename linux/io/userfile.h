#ifndef TYPRA_LINUX_IO_USERFILE_H
#define TYPRA_LINUX_IO_USERFILE_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include "linux/io/errors.h"

namespace typra {

// $XDG_CONFIG_HOME/file, or $HOME/.config/file, where the desktops keep
// their settings: 0, no_home, or ENAMETOOLONG when it doesn't fit (never a
// shorter path). A relative or empty XDG_CONFIG_HOME is not used, as the
// XDG base-directory rules say.
int config_path(const char* file, char* path, size_t size);

// The i-th (from 0) system folder of dirs (XDG_CONFIG_DIRS' value; null or
// empty: /etc/xdg) followed by /file, a relative entry skipped as the XDG
// base-directory rules say: 0, ENOENT past the last, or ENAMETOOLONG.
int config_dir(const char* dirs, int i, const char* file, char* path, size_t size);

// The same from another process's values of XDG_CONFIG_HOME and HOME (null
// or empty when unset).
int config_from(const char* config, const char* home, const char* file, char* path, size_t size);

// Whether a symbolic link at the path itself is followed.
enum class links : uint8_t { follow, refuse };

// The whole of a user's file into buf, never waiting: opened non-blocking
// (a FIFO doesn't stall), only a regular file read (not_regular), no more
// than size bytes (EFBIG when it is larger). links::refuse: a symbolic link
// is ELOOP. 0, or one of those, or errno.
int read_file(const char* path, void* buf, size_t size, size_t& n, links l = links::follow);

// What read_file's or config_path's error means, for a diagnostic
// (error_text()'s, in a file's words).
const char* file_error(int error);

// A settings file read back whole: where it is and how much of buf it filled.
struct settings_file {
	char path[PATH_MAX];
	size_t n;
};

// config_path(file) read whole into buf: true; else false with the cause in
// detail, after lead (what already happened, as "dconf took it, but ").
bool read_settings(const char* file, void* buf, size_t size, settings_file& f, const char* lead,
	char* detail, size_t detail_size, links l = links::follow);

// "PATH does not hold WHAT AFTER" into detail: a read-back that failed.
void not_hold(
	const settings_file& f, const char* what, const char* after, char* detail, size_t size);

// Replaces the file at path with data[0, n) at once: a temporary file in
// the same directory, written whole and synced, renamed over it, the
// directory synced. A symbolic link is followed (the file it names is
// replaced, the link stays); the file keeps its mode, a new one gets
// 0666 less the umask, and missing directories above it are made 0700.
// 0, or the errno of the step that failed (the file is then as it was).
int write_atomic(const char* path, const void* data, size_t n);

}  // namespace typra

#endif
