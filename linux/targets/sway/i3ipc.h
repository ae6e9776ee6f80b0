#ifndef TYPRA_LINUX_TARGETS_SWAY_I3IPC_H
#define TYPRA_LINUX_TARGETS_SWAY_I3IPC_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// i3-ipc as sway speaks it (sway-ipc(7)): "i3-ipc", u32 payload length,
// u32 message type, native byte order, then the payload.
constexpr size_t i3_header_size = 14;
constexpr uint32_t i3_run_command = 0;   // RUN_COMMAND
constexpr uint32_t i3_get_inputs = 100;  // GET_INPUTS

// The message into out: its size, or 0 when it doesn't fit.
size_t i3_frame(uint32_t type, const char* payload, size_t len, char* out, size_t size);

// Reads a header: false unless it has the magic.
bool i3_header(const char* in, uint32_t& len, uint32_t& type);

}  // namespace typra

#endif
