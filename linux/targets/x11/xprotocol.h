#ifndef TYPRA_LINUX_TARGETS_X11_XPROTOCOL_H
#define TYPRA_LINUX_TARGETS_X11_XPROTOCOL_H

#include <stddef.h>
#include <stdint.h>

// The few X11 requests typra sends and the replies it reads, as bytes. Sent
// in this machine's byte order, which the server then answers in.

namespace typra {

// X Window System Protocol, "Connection Setup" and "Requests".
constexpr uint16_t xmajorversion = 11;
constexpr uint8_t setupfailed = 0;
constexpr uint8_t setupsuccess = 1;
constexpr uint8_t setupauthenticate = 2;
constexpr uint8_t queryextensionopcode = 98;
// X Window System Protocol, "Encoding": every reply, error and event starts
// with 32 bytes; a reply's length field counts 4-byte units beyond them.
constexpr uint8_t xerror = 0;
constexpr uint8_t xreply = 1;
constexpr uint8_t genericevent = 35;  // X Generic Event Extension: length as a reply's
constexpr size_t packetbytes = 32;

// The XKB Protocol ("Requests", "Encoding").
constexpr uint8_t xkbuseextension = 0;
constexpr uint8_t xkbgetcontrols = 6;
constexpr uint8_t xkbsetcontrols = 7;
constexpr uint16_t xkbusecorekbd = 0x0100;
constexpr uint32_t xkbrepeatkeys = 1U << 0;        // a BOOLCTRL
constexpr uint32_t xkbcontrolsenabled = 1U << 31;  // a CONTROL
// XKB 1.0 is all SetControls and GetControls need.
constexpr uint16_t xkbmajorversion = 1;
constexpr uint16_t xkbminorversion = 0;

// Request sizes, in bytes.
constexpr size_t useextensionbytes = 8;
constexpr size_t setcontrolsbytes = 100;
constexpr size_t getcontrolsbytes = 8;
constexpr size_t controlsreplybytes = 92;  // GetControls's reply
// The largest request typra sends, in the 4-byte units of the server's
// maximum-request-length.
constexpr unsigned largestrequest = setcontrolsbytes / 4;

// The setup request with an authorization (name and data may be empty)
// into out: its size, or 0 when it doesn't fit.
size_t setuprequest(const char* name, size_t namelen, const uint8_t* data, size_t datalen,
	uint8_t* out, size_t size);

// Whether the 8-byte head of a setup reply can begin one: a known status,
// protocol 11.
bool setupplausible(const uint8_t* head);

// What follows the 8-byte head of the server's setup reply, in bytes.
size_t setupfollows(const uint8_t* head);

struct setupreply {
	uint8_t status;       // setupfailed, setupsuccess or setupauthenticate
	uint16_t major;       // protocol version
	uint16_t maxrequest;  // in 4-byte units (success)
	const uint8_t* text;  // the reason (failed, authenticate) or vendor (success)
	size_t textlen;
};

// The whole setup reply, head and all; false when it is not one.
bool parsesetup(const uint8_t* p, size_t n, setupreply& r);

// QueryExtension for name into out (room for 8 + name padded): its size,
// or 0 when it doesn't fit.
size_t queryextension(const char* name, uint8_t* out, size_t size);

// How many bytes the packet whose first 32 bytes are head takes in all;
// 0 when that is more than limit.
size_t packetsize(const uint8_t* head, size_t limit);

// The sequence number a packet answers (errors and replies).
uint16_t sequenceof(const uint8_t* p);

// QueryExtension's reply: false when it is not one.
bool parsequeryreply(const uint8_t* p, size_t n, bool& present, uint8_t& opcode);

// XKB's UseExtension, SetControls (repeat on, delay and interval in ms, for
// the core keyboard) and GetControls, each into out (room for its size).
void useextension(uint8_t opcode, uint8_t* out);
void setcontrols(uint8_t opcode, uint16_t delay, uint16_t interval, uint8_t* out);
void getcontrols(uint8_t opcode, uint8_t* out);

// UseExtension's reply: false when it is not one.
bool parseusereply(const uint8_t* p, size_t n, bool& supported);

// The repeat GetControls reports.
struct xkbrepeat {
	unsigned delay;     // ms
	unsigned interval;  // ms
	bool on;            // RepeatKeys enabled
};

// GetControls' reply: false when it is not one.
bool parsecontrols(const uint8_t* p, size_t n, xkbrepeat& r);

}  // namespace typra

#endif
