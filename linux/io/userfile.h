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

// A settings file read back whole: where it is and how much of buf it filled.
struct settingsfile {
	char path[512];
	size_t n;
};

// configpath(file) read whole into buf: true; else false with the cause in
// detail, after lead (what already happened, as "dconf took it, but ").
bool readsettings(const char* file, void* buf, size_t size, settingsfile& f, const char* lead,
	char* detail, size_t detailsize);

// "PATH does not hold WHAT AFTER" into detail: a read-back that failed.
void nothold(const settingsfile& f, const char* what, const char* after, char* detail, size_t size);

// Replaces the file at path with data[0, n) at once: a temporary file in
// the same directory, written whole and synced, renamed over it, the
// directory synced. A symbolic link is followed (the file it names is
// replaced, the link stays); the file keeps its mode, a new one gets
// 0666 less the umask, and missing directories above it are made 0700.
// 0, or the errno of the step that failed (the file is then as it was).
int writeatomic(const char* path, const void* data, size_t n);

}  // namespace typra

#endif
