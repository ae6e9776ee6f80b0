#ifndef TYPRA_LINUX_IO_DBUS_H
#define TYPRA_LINUX_IO_DBUS_H

#include <stddef.h>
#include <stdint.h>

#include "linux/io/dbusio.h"

namespace typra {

// Message types of the D-Bus wire protocol, as it numbers them.
constexpr uint8_t dbusmethodcall = 1;
constexpr uint8_t dbusmethodreturn = 2;
constexpr uint8_t dbuserror = 3;
constexpr uint8_t dbussignal = 4;

// Marshals values in D-Bus's little-endian wire format into a fixed buffer.
// Alignment is from the buffer's start, so a body marshalled on its own
// lines up as it will after an 8-aligned header.
class dbuswriter {
public:
	dbuswriter(uint8_t* buf, size_t size) : buf_(buf), size_(size) {}
	void align(size_t n);
	void byte(uint8_t b);
	void u32(uint32_t v);
	void string(const char* s);  // also an object path
	void signature(const char* s);
	void bytes(const void* p, size_t n);  // the contents of an ay, without its length
	// An array: its length, then padding to the elements' alignment; end()
	// fills in the length.
	struct array {
		size_t lengthat;
		size_t start;
	};
	array begin(size_t elementalign);
	void end(const array& a);
	size_t used() const { return used_; }
	bool ok() const { return used_ <= size_; }

private:
	void put32(size_t at, uint32_t v);
	uint8_t* buf_;
	size_t size_;
	size_t used_ = 0;
};

struct dbuscall {
	uint8_t type;             // dbusmethodcall or dbussignal
	const char* destination;  // null for a signal to whoever listens
	const char* path;
	const char* interface;
	const char* member;
	const char* signature;  // of the body; null for none
	const uint8_t* body;
	size_t bodysize;
};

// A whole message with this serial; returns its size, 0 when it doesn't fit.
size_t dbusmessage(const dbuscall& c, uint32_t serial, uint8_t* out, size_t size);

enum class busfault : uint8_t {
	none,
	noaddress,   // neither variable set
	badaddress,  // no unix:path= or unix:abstract= in it
	connect,     // error
	refused,     // the bus didn't take our credentials
	timeout,
	closed,
	io,        // error
	protocol,  // a reply we can't read
	error,     // an error reply: name, message
};

struct busoutcome {
	busfault fault;
	int error;          // errno, for connect and io
	int timeoutms;      // for timeout
	size_t failed;      // for error: the index of the call it answered
	char where[512];    // the bus's socket, @ before an abstract name
	char name[96];      // of an error reply
	char message[160];  // of an error reply, when it has one
};

// The reply to a method call: its body, copied, to read with dbusreader.
struct dbusreply {
	bool little;  // the body's byte order
	char signature[16];
	uint8_t body[128];
	size_t size;
};

// Reads values in D-Bus's wire format; alignment is from p.
class dbusreader {
public:
	dbusreader(const uint8_t* p, size_t n, bool little) : p_(p), n_(n), little_(little) {}
	explicit dbusreader(const dbusreply& r) : dbusreader(r.body, r.size, r.little) {}
	bool align(size_t a);
	bool byte(uint8_t& b);
	bool u32(uint32_t& v);
	// A string (also an object path) or signature, copied cut to size
	// (out may be null to skip it).
	bool string(char* out, size_t size);
	bool signature(char* out, size_t size);
	size_t at() const { return at_; }
	void seek(size_t at) { at_ = at; }

private:
	bool text(size_t n, char* out, size_t size);
	const uint8_t* p_;
	size_t n_;
	bool little_;
	size_t at_ = 0;
};

// The most calls one exchange sends.
constexpr size_t maxbatch = 8;

// Connects to the session bus (address: $DBUS_SESSION_BUS_ADDRESS, or else
// runtimedir/bus), says Hello and sends c. Returns when a method call has
// its reply, or when the bus has answered a GetId sent after a signal (it
// handles one connection's messages in order, so the signal is out).
// Everything within timeoutms.
busoutcome dbusexchange(
	dbusio& t, const char* address, const char* runtimedir, const dbuscall& c, int timeoutms);

// The same for up to maxbatch calls, sent at once on one connection, which
// the bus and each peer take in order. Returns when every method call has
// its reply, each into replies[i] when replies isn't null; stops at the
// first error reply.
busoutcome dbusexchange(dbusio& t, const char* address, const char* runtimedir,
	const dbuscall* calls, size_t count, dbusreply* replies, int timeoutms);

// The bus's socket as dbusexchange finds it (the first unix entry of
// address, or else runtimedir/bus) into name, @ before an abstract one;
// false when there is none or it doesn't fit.
bool bussocket(const char* address, const char* runtimedir, char* name, size_t size);

// How long the session bus may take, in ms, when the run has that much left.
constexpr int busdeadline = 2000;

// dbusexchange on this process's own session bus, through a systemdbus.
busoutcome sessionbus(const dbuscall& c);
busoutcome sessionbus(const dbuscall* calls, size_t count, dbusreply* replies);

// Why the exchange failed, for the diagnostic; returns its length.
size_t describe(const busoutcome& what, char* detail, size_t size);

// describe(what) and what helps: installing package (as "dconf (Debian:
// dconf-service)") when its service isn't on the bus, running typra inside
// desktop's session when the bus itself failed.
void busfailed(const busoutcome& what, const char* package, const char* desktop, char* detail,
	size_t size);

}  // namespace typra

#endif
