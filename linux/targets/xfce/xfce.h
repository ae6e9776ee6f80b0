#ifndef TYPRA_LINUX_TARGETS_XFCE_XFCE_H
#define TYPRA_LINUX_TARGETS_XFCE_XFCE_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/io/dbusio.h"
#include "linux/target.h"

namespace typra {

// Sets the xfconf channel keyboards' repeat through xfconfd on the bus at
// address (or runtime_dir/bus), then reads it back the same way; false with
// the cause and what helps in detail.
bool xfconf_write(dbus_io& t, const char* address, const char* runtime_dir, int timeout_ms,
	const setting& want, char* detail, size_t size);

extern const target xfce_target;

}  // namespace typra

#endif
