#ifndef TYPRA_LINUX_TARGETS_LABWC_LABWCARGS_H
#define TYPRA_LINUX_TARGETS_LABWC_LABWCARGS_H

#include <stddef.h>

namespace typra {

// Where a running labwc reads rc.xml from, as its command line says:
// -c FILE (--config) alone, else -C DIR (--config-dir) and DIR/rc.xml
// alone; both null when it gives neither. Each the last one given, as
// labwc's getopt_long() takes them.
struct labwc_config {
	const char* file;
	const char* dir;
};

// args is /proc/PID/cmdline: argv, each ended by a NUL. False when it is
// not a command line labwc would have started with (an option it doesn't
// take, an abbreviation that fits two, a value missing).
bool labwc_args(const char* args, size_t n, labwc_config& c);

}  // namespace typra

#endif
