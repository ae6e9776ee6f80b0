#ifndef TYPRA_LINUX_TARGETS_SWAY_SWAY_H
#define TYPRA_LINUX_TARGETS_SWAY_SWAY_H

#include <stddef.h>
#include <stdint.h>

#include "linux/target.h"

namespace typra {

// i3-ipc as sway speaks it (sway-ipc(7)): "i3-ipc", u32 payload length,
// u32 message type, native byte order, then the payload.
constexpr size_t i3headersize = 14;
constexpr uint32_t i3runcommand = 0;  // RUN_COMMAND

// The message into out: its size, or 0 when it doesn't fit.
size_t i3frame(uint32_t type, const char* payload, size_t len, char* out, size_t size);

// Reads a header: false unless it has the magic.
bool i3header(const char* in, uint32_t& len, uint32_t& type);

// sway's commands for the setting: delay in ms, rate a second.
size_t swaycommands(const setting& want, char* out, size_t size);

// A RUN_COMMAND reply: one object per command, {"success": bool, "error": text}.
struct i3reply {
	int commands;  // -1 when the reply isn't such an array
	int failed;
};
// Walks the reply; the first failed command's error text goes into error.
i3reply i3parse(const char* json, size_t len, char* error, size_t size);

// One request and its reply on an i3-ipc socket, behind an interface so it
// can be faked in tests.
class i3io {
public:
	// Sends request (a whole message) to the socket at path and reads one
	// reply message: its payload into reply (NUL-terminated), its length
	// into len. 0, or errno: the connect's own, ETIMEDOUT when the deadline
	// passed, EPROTO for a reply with no i3-ipc header, EMSGSIZE when it
	// doesn't fit.
	virtual int exchange(const char* path, const char* request, size_t n, char* reply,
		size_t size, size_t& len, uint32_t& type) = 0;

	// How long the last exchange could wait, in ms.
	int waitedms = 0;

protected:
	~i3io() = default;
};

// How long sway may take to answer, in ms, when the run has that much left.
constexpr int swaydeadline = 2000;

// The real socket: non-blocking, bounded by swaydeadline.
class systemi3 final : public i3io {
public:
	int exchange(const char* path, const char* request, size_t n, char* reply, size_t size,
		size_t& len, uint32_t& type) override;
};

// Runs the commands on $SWAYSOCK and checks that sway took every one.
bool swayapply(i3io& io, const char* path, const setting& want, char* detail, size_t size);

// sway through its IPC socket: present when SWAYSOCK is set and the Wayland
// socket, if any, isn't known to be served by another compositor.
extern const target swaytarget;

}  // namespace typra

#endif
