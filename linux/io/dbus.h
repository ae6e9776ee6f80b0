#ifndef TYPRA_LINUX_IO_DBUS_H
#define TYPRA_LINUX_IO_DBUS_H

#include <stddef.h>
#include <stdint.h>

#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbusio.h"
#include "linux/io/dbuswire.h"

namespace typra {

// The most calls one exchange sends.
constexpr size_t max_batch = 8;

// Connects to the session bus (find_bus(address, runtime_dir)), says Hello
// and sends c. Returns when a method call has its reply, or when the bus
// has answered a GetId sent after a signal (it handles one connection's
// messages in order, so the signal is out). Everything within timeout_ms.
bus_outcome dbus_exchange(dbus_io& t, const char* address, const char* runtime_dir,
	const dbus_call& c, int timeout_ms);

// The same for up to max_batch calls, sent at once on one connection, which
// the bus and each peer take in order. Returns when every method call has
// its reply, each into replies[i] when replies isn't null; stops at the
// first error reply.
bus_outcome dbus_exchange(dbus_io& t, const char* address, const char* runtime_dir,
	const dbus_call* calls, size_t count, dbus_reply* replies, int timeout_ms);

// What the bus sent past the last reply read, for the next.
struct dbus_inbox {
	uint8_t buf[4096];
	size_t used;
};

// A connection to a bus kept for several exchanges, as libdbus keeps one a
// process: the first connects and says Hello; each later one to the same
// socket sends its calls on it, after the last one's serials. A failed
// exchange closes it, and the next connects again. Each exchange
// as dbus_exchange above.
class dbus_connection {
public:
	explicit constexpr dbus_connection(dbus_io& t) : t_(t) {}
	bus_outcome exchange(const char* address, const char* runtime_dir, const dbus_call* calls,
		size_t count, dbus_reply* replies, int timeout_ms);
	void close();

private:
	dbus_io& t_;
	dbus_inbox in_{};
	uint8_t out_[2048] = {};  // the calls being sent
	uint32_t serial_ = 0;     // the next call's; 0 before the Hello
	char where_[512] = {};    // as bus_outcome names its socket
};

// How long the session bus may take, in ms, when the run has that much left.
constexpr int bus_deadline = 2000;

// Exchanges on this process's own session bus ($DBUS_SESSION_BUS_ADDRESS,
// runtime_dir()) within bus_deadline, on the run's one dbus_connection
// through a system_dbus.
bus_outcome session_bus(const dbus_call& c);
bus_outcome session_bus(const dbus_call* calls, size_t count, dbus_reply* replies);
// The same for the bus at address or in runtime_dir, within timeout_ms.
bus_outcome session_bus(const char* address, const char* runtime_dir, const dbus_call* calls,
	size_t count, dbus_reply* replies, int timeout_ms);

}  // namespace typra

#endif
