/*
 * Puts the outcome of a bus exchange into words. describe gives the cause by its fault, using only
 * the fields of the outcome that go with it; bus_failed takes that text and adds at most one hint
 * on what to do, chosen by how far the exchange got.
 */
#include "linux/io/dbusfault.h"

#include <stddef.h>
#include <string.h>

#include "text/text.h"

namespace typra {

namespace {

// A bus answered at the session's address: typra already runs where its
// session's bus is, and running it "inside" would change nothing.
bool reached(bus_fault f)
{
	return f == bus_fault::timeout || f == bus_fault::closed || f == bus_fault::io ||
	       f == bus_fault::protocol || f == bus_fault::error;
}

}  // namespace

size_t describe(const bus_outcome& what, char* detail, size_t size)
{
	text out(detail, size);
	switch (what.fault) {
	case bus_fault::none:
		break;
	case bus_fault::no_address:
		out.add("no session bus: neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is "
			"set");
		break;
	case bus_fault::bad_address:
		out.add("no unix socket in the session bus address ");
		out.add(what.where);
		break;
	case bus_fault::error:
		out.add(what.name);
		if (what.message[0]) {
			out.add(": ");
			out.add(what.message);
		}
		break;
	// connect, refused, timeout, closed, io and protocol come here. A new bus_fault without a
	// branch of its own would be worded as protocol is.
	default:
		// The rest name the bus first, then what it did.
		out.add(what.fault == bus_fault::connect ? "no session bus at "
							 : "the session bus at ");
		out.add(what.where);
		if (what.fault == bus_fault::connect || what.fault == bus_fault::io) {
			out.add(": ");
			out.add(strerror(what.error));
		} else if (what.fault == bus_fault::refused) {
			out.add(" refused typra's user");
		} else if (what.fault == bus_fault::timeout) {
			out.add(" did not answer within ");
			out.number(static_cast<unsigned>(what.timeout_ms));
			out.add(" ms");
		} else if (what.fault == bus_fault::closed) {
			out.add(" closed the connection");
		} else {
			out.add(" sent what typra can't read");
		}
		break;
	}
	return out.used();
}

void bus_failed(const bus_outcome& what, const char* package, const char* desktop, char* detail,
	size_t size)
{
	text out(detail, size);
	char cause[200];
	describe(what, cause, sizeof cause);
	out.add(cause);
	// An error counts as reached, so an error reply of another name, or one with no package to
	// suggest, gets no hint at all.
	if (what.fault == bus_fault::error && package &&
		strcmp(what.name, "org.freedesktop.DBus.Error.ServiceUnknown") == 0) {
		out.add("; install ");
		out.add(package);
	} else if (what.fault == bus_fault::timeout) {
		out.add("; see whether it is stopped or busy");
	} else if (!reached(what.fault)) {
		// no_address, bad_address, connect and refused end here. none would too, so call this only
		// for an exchange that failed.
		out.add("; run typra inside the ");
		out.add(desktop);
		out.add(" session");
	}
}

}  // namespace typra
