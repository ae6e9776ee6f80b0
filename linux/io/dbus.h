#ifndef TYPRA_LINUX_IO_DBUS_H
#define TYPRA_LINUX_IO_DBUS_H

#include <stddef.h>

#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbusio.h"
#include "linux/io/dbuswire.h"

namespace typra {

// The most calls one exchange sends.
constexpr size_t maxbatch = 8;

// Connects to the session bus (findbus(address, runtimedir)), says Hello
// and sends c. Returns when a method call has its reply, or when the bus
// has answered a GetId sent after a signal (it handles one connection's
// messages in order, so the signal is out). Everything within timeoutms.
busoutcome dbusexchange(
	dbusio& t, const char* address, const char* runtimedir, const dbuscall& c, int timeoutms);

// The same for up to maxbatch calls, sent at once on one connection, which
// the bus and each peer take in order. Returns when every method call has
// its reply, each into replies[i] when replies isn't null; stops at the
// first error reply.
busoutcome dbusexchange(dbusio& t, const char* address, const char* runtimedir,
	const dbuscall* calls, size_t count, dbusreply* replies, int timeoutms);

// How long the session bus may take, in ms, when the run has that much left.
constexpr int busdeadline = 2000;

// dbusexchange on this process's own session bus ($DBUS_SESSION_BUS_ADDRESS,
// runtimedir()) within busdeadline, through a systemdbus.
busoutcome sessionbus(const dbuscall& c);
busoutcome sessionbus(const dbuscall* calls, size_t count, dbusreply* replies);

}  // namespace typra

#endif
