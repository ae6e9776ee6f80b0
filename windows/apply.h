#ifndef TYPRA_WINDOWS_APPLY_H
#define TYPRA_WINDOWS_APPLY_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "windows/windowsio.h"

namespace typra {

// Windows' keyboard speed for a rate a second in tenths: the nearest on its
// scale, 0-31 for 2.5 to 30 a second.
int speed_code(int rate_tenths);

// Sets want's delay code and speed, reads both back. Returns the length of
// the one line for standard error when the system does not now hold them,
// 0 when it does.
size_t apply(windows_io& io, const setting& want, char* line, size_t size);

}  // namespace typra

#endif
