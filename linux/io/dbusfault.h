#ifndef TYPRA_LINUX_IO_DBUSFAULT_H
#define TYPRA_LINUX_IO_DBUSFAULT_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

enum class bus_fault : uint8_t {
	none,
	no_address,   // neither variable set
	bad_address,  // no unix:path= or unix:abstract= in it
	connect,      // error
	refused,      // the bus didn't take our credentials
	timeout,
	closed,
	io,        // error
	protocol,  // a reply we can't read
	error,     // an error reply: name, message
};

struct bus_outcome {
	bus_fault fault;
	int error;          // errno, for connect and io
	int timeout_ms;     // for timeout
	size_t failed;      // for error: the index of the call it answered
	char where[512];    // the bus's socket, @ before an abstract name
	char name[96];      // of an error reply
	char message[160];  // of an error reply, when it has one
};

// Why the exchange failed, for the diagnostic; returns its length.
size_t describe(const bus_outcome& what, char* detail, size_t size);

// describe(what) and what helps: installing package (as "dconf (Debian:
// dconf-service)"; null for none) when its service isn't on the bus,
// running typra inside desktop's session when no bus was reached there,
// looking at the bus when it was reached but did not answer in time.
void bus_failed(const bus_outcome& what, const char* package, const char* desktop, char* detail,
	size_t size);

}  // namespace typra

#endif
