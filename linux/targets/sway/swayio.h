#ifndef TYPRA_LINUX_TARGETS_SWAY_SWAYIO_H
#define TYPRA_LINUX_TARGETS_SWAY_SWAYIO_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// One request and its reply on an i3-ipc socket, behind an interface so it
// can be faked in tests.
class sway_io {
public:
	// Sends request (a whole message) to the socket at path and reads one
	// reply message: its payload into reply (NUL-terminated), its length
	// into len. 0, or errno: the connect's own, ETIMEDOUT when the deadline
	// passed, ECONNRESET when sway closed before a whole reply, EPROTO for a
	// reply with no i3-ipc header, EMSGSIZE when it doesn't fit.
	virtual int exchange(const char* path, const char* request, size_t n, char* reply,
		size_t size, size_t& len, uint32_t& type) = 0;

	// How long the last exchange could wait, in ms.
	int waited_ms = 0;

protected:
	~sway_io() = default;
};

// How long sway may take to answer, in ms, when the run has that much left.
constexpr int sway_deadline = 2000;

// The real socket: non-blocking, bounded by sway_deadline.
class system_sway final : public sway_io {
public:
	int exchange(const char* path, const char* request, size_t n, char* reply, size_t size,
		size_t& len, uint32_t& type) override;
};

}  // namespace typra

#endif
