/*
 * Turns a D-Bus address, or without one the runtime directory, into the name of the bus's socket.
 * find_bus walks the ;-separated entries through unix_socket, which asks address_value for path
 * and then abstract in each unix: entry; the first entry that has one wins. A name that didn't fit
 * still counts as found, with cut set, so a caller must look at cut as well as the bus_fault, as
 * bus_socket does.
 */
#include "linux/io/dbusaddress.h"

#include <stddef.h>
#include <string.h>

#include "linux/io/dbusfault.h"
#include "text/text.h"

namespace typra {

namespace {

// The value of key= in one address entry, %-escapes decoded; false when
// absent. cut: it did not fit.
bool address_value(
	const char* entry, size_t len, const char* key, char* out, size_t size, bool& cut)
{
	const size_t key_len = strlen(key);
	const char* colon = static_cast<const char*>(memchr(entry, ':', len));
	if (!colon)
		return false;
	const char* p = colon + 1;
	const char* end = entry + len;
	while (p < end) {
		const char* comma = static_cast<const char*>(memchr(p, ',', end - p));
		const char* stop = comma ? comma : end;
		// The = must follow the key at once, so that path doesn't match a longer key that begins
		// with it.
		if (static_cast<size_t>(stop - p) > key_len && memcmp(p, key, key_len) == 0 &&
			p[key_len] == '=') {
			size_t k = 0;
			const char* q = p + key_len + 1;
			for (; q < stop && k + 1 < size; ++k) {
				// %2c becomes one character and moves q by three; a % with fewer than two
				// characters behind it is copied as it stands.
				if (*q == '%' && stop - q >= 3) {
					const char hex[3] = {q[1], q[2], '\0'};
					out[k] = static_cast<char>(hex_value(hex));
					q += 3;
				} else {
					out[k] = *q++;
				}
			}
			out[k] = '\0';
			cut = q < stop;
			return true;
		}
		p = stop + 1;
	}
	return false;
}

// The first unix socket among the ;-separated addresses.
bool unix_socket(const char* address, char* name, size_t size, bool& abstract, bool& cut)
{
	const char* p = address;
	while (*p) {
		const char* semi = strchr(p, ';');
		const size_t len = semi ? static_cast<size_t>(semi - p) : strlen(p);
		if (len > 5 && memcmp(p, "unix:", 5) == 0) {
			abstract = false;
			if (address_value(p, len, "path", name, size, cut))
				return true;
			abstract = true;
			if (address_value(p, len, "abstract", name, size, cut))
				return true;
		}
		p += len + (semi ? 1 : 0);
	}
	return false;
}

}  // namespace

bus_fault find_bus(const char* address, const char* runtime_dir, bus_sock& out)
{
	out.name[0] = '\0';
	out.abstract = false;
	out.cut = false;
	// An address that is set but names no unix socket is bad_address; it doesn't fall back to
	// runtime_dir.
	if (address)
		return unix_socket(address, out.name, sizeof out.name, out.abstract, out.cut)
			       ? bus_fault::none
			       : bus_fault::bad_address;
	if (!runtime_dir)
		return bus_fault::no_address;
	text path(out.name, sizeof out.name);
	path.add(runtime_dir);
	path.add("/bus");
	out.cut = path.cut();
	return bus_fault::none;
}

bool bus_socket(const char* address, const char* runtime_dir, char* name, size_t size)
{
	bus_sock bus;
	if (find_bus(address, runtime_dir, bus) != bus_fault::none || bus.cut)
		return false;
	text out(name, size);
	out.add(bus.abstract ? "@" : "");
	out.add(bus.name);
	return !out.full();
}

}  // namespace typra
