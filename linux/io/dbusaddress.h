#ifndef TYPRA_LINUX_IO_DBUSADDRESS_H
#define TYPRA_LINUX_IO_DBUSADDRESS_H

#include <limits.h>
#include <stddef.h>

#include "linux/io/dbusfault.h"

namespace typra {

// The bus's socket. Whole, so that a path too long for a socket is named
// as one, never cut.
struct bus_sock {
	char name[PATH_MAX];
	bool abstract;  // name is in Linux's abstract namespace
	bool cut;       // longer than name
};

// The socket the bus address names (the first unix:path= or unix:abstract=
// of its ;-separated entries, %-escapes decoded), or else runtime_dir/bus
// when there is no address: none, no_address or bad_address.
bus_fault find_bus(const char* address, const char* runtime_dir, bus_sock& out);

// That socket into name, @ before an abstract one; false when there is
// none or it doesn't fit.
bool bus_socket(const char* address, const char* runtime_dir, char* name, size_t size);

}  // namespace typra

#endif
