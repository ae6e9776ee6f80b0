#ifndef TYPRA_LINUX_IO_DBUSHEADER_H
#define TYPRA_LINUX_IO_DBUSHEADER_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// Message types of the D-Bus wire protocol, as it numbers them.
constexpr uint8_t dbus_method_call = 1;
constexpr uint8_t dbus_method_return = 2;
constexpr uint8_t dbus_error = 3;
constexpr uint8_t dbus_signal = 4;

struct dbus_call {
	uint8_t type;             // dbus_method_call or dbus_signal
	const char* destination;  // null for a signal to whoever listens
	const char* path;
	const char* interface;
	const char* member;
	const char* signature;  // of the body; null for none
	const uint8_t* body;
	size_t body_size;
};

// A whole message with this serial; returns its size, 0 when it doesn't fit.
size_t dbus_message(const dbus_call& c, uint32_t serial, uint8_t* out, size_t size);

// What typra needs of a message it received.
struct dbus_header {
	uint8_t type;
	uint32_t reply_serial;
	char error_name[96];
	char signature[16];
	size_t body_start;
	size_t total;  // the whole message's size
};

enum class parsed : uint8_t { complete, partial, bad };

// The header of the message at p, of which n bytes are in: complete once
// the whole message is, partial before (h.total is known once the fixed
// part is), bad when it is no D-Bus message.
parsed parse_header(const uint8_t* p, size_t n, dbus_header& h);

}  // namespace typra

#endif
