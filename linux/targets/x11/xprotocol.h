#ifndef TYPRA_LINUX_TARGETS_X11_XPROTOCOL_H
#define TYPRA_LINUX_TARGETS_X11_XPROTOCOL_H

#include <stddef.h>
#include <stdint.h>

// The few X11 requests typra sends and the replies it reads, as bytes. Sent
// in this machine's byte order, which the server then answers in.

namespace typra {

// X Window System Protocol, "Connection Setup" and "Requests".
constexpr uint16_t x_major_version = 11;
constexpr uint8_t setup_failed = 0;
constexpr uint8_t setup_success = 1;
constexpr uint8_t setup_authenticate = 2;
constexpr uint8_t query_extension_opcode = 98;
// X Window System Protocol, "Encoding": every reply, error and event starts
// with 32 bytes; a reply's length field counts 4-byte units beyond them.
constexpr uint8_t x_error = 0;
constexpr uint8_t x_reply = 1;
constexpr uint8_t generic_event = 35;  // X Generic Event Extension: length as a reply's
constexpr size_t packet_bytes = 32;

// The XKB Protocol ("Requests", "Encoding").
constexpr uint8_t xkb_use_extension = 0;
constexpr uint8_t xkb_get_controls = 6;
constexpr uint8_t xkb_set_controls = 7;
constexpr uint16_t xkb_use_core_kbd = 0x0100;
constexpr uint32_t xkb_repeat_keys = 1U << 0;        // a BOOLCTRL
constexpr uint32_t xkb_controls_enabled = 1U << 31;  // a CONTROL
// XKB 1.0 is all SetControls and GetControls need.
constexpr uint16_t xkb_major_version = 1;
constexpr uint16_t xkb_minor_version = 0;

// Request sizes, in bytes.
constexpr size_t use_extension_bytes = 8;
constexpr size_t set_controls_bytes = 100;
constexpr size_t get_controls_bytes = 8;
constexpr size_t controls_reply_bytes = 92;  // GetControls's reply
// The largest request typra sends, in the 4-byte units of the server's
// maximum-request-length.
constexpr unsigned largest_request = set_controls_bytes / 4;

// The setup request with an authorization (name and data may be empty)
// into out: its size, or 0 when it doesn't fit.
size_t setup_request(const char* name, size_t name_len, const uint8_t* data, size_t data_len,
	uint8_t* out, size_t size);

// Whether the 8-byte head of a setup reply can begin one: a known status,
// protocol 11.
bool setup_plausible(const uint8_t* head);

// What follows the 8-byte head of the server's setup reply, in bytes.
size_t setup_follows(const uint8_t* head);

struct setup_reply {
	uint8_t status;        // setup_failed, setup_success or setup_authenticate
	uint16_t major;        // protocol version
	uint16_t max_request;  // in 4-byte units (success)
	const uint8_t* text;   // the reason (failed, authenticate) or vendor (success)
	size_t text_len;
};

// What typra reads of a setup reply, head and all: a success's fixed part
// and any refusal's reason fit; the screens and formats beyond are skipped.
constexpr size_t setup_kept = 1024;

// The setup reply, head and all: the whole of it, or at least its first
// setup_kept bytes (the text cut there); false when it is not one.
bool parse_setup(const uint8_t* p, size_t n, setup_reply& r);

// QueryExtension for name into out (room for 8 + name padded): its size,
// or 0 when it doesn't fit.
size_t query_extension(const char* name, uint8_t* out, size_t size);

// How many bytes the packet whose first 32 bytes are head takes in all;
// 0 when that is more than limit.
size_t packet_size(const uint8_t* head, size_t limit);

// The sequence number a packet answers (errors and replies).
uint16_t sequence_of(const uint8_t* p);

// QueryExtension's reply: false when it is not one.
bool parse_query_reply(const uint8_t* p, size_t n, bool& present, uint8_t& opcode);

// XKB's UseExtension, SetControls (repeat on, delay and interval in ms, for
// the core keyboard) and GetControls, each into out (room for its size).
void use_extension(uint8_t opcode, uint8_t* out);
void set_controls(uint8_t opcode, uint16_t delay, uint16_t interval, uint8_t* out);
void get_controls(uint8_t opcode, uint8_t* out);

// UseExtension's reply: false when it is not one.
bool parse_use_reply(const uint8_t* p, size_t n, bool& supported);

// The repeat GetControls reports.
struct xkb_repeat {
	unsigned delay;     // ms
	unsigned interval;  // ms
	bool on;            // RepeatKeys enabled
};

// GetControls' reply: false when it is not one.
bool parse_controls(const uint8_t* p, size_t n, xkb_repeat& r);

}  // namespace typra

#endif
