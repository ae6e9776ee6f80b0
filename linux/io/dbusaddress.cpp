#include "linux/io/dbusaddress.h"

#include <stddef.h>
#include <string.h>

#include "linux/io/dbusfault.h"
#include "text/text.h"

namespace typra {

namespace {

// The value of key= in one address entry, %-escapes decoded; false when
// absent. cut: it did not fit.
bool addressvalue(const char* entry, size_t len, const char* key, char* out, size_t size, bool& cut)
{
	const size_t keylen = strlen(key);
	const char* colon = static_cast<const char*>(memchr(entry, ':', len));
	if (!colon)
		return false;
	const char* p = colon + 1;
	const char* end = entry + len;
	while (p < end) {
		const char* comma = static_cast<const char*>(memchr(p, ',', end - p));
		const char* stop = comma ? comma : end;
		if (static_cast<size_t>(stop - p) > keylen && memcmp(p, key, keylen) == 0 &&
			p[keylen] == '=') {
			size_t k = 0;
			const char* q = p + keylen + 1;
			for (; q < stop && k + 1 < size; ++k) {
				if (*q == '%' && stop - q >= 3) {
					const char hex[3] = {q[1], q[2], '\0'};
					out[k] = static_cast<char>(hexvalue(hex));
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
bool unixsocket(const char* address, char* name, size_t size, bool& abstract, bool& cut)
{
	const char* p = address;
	while (*p) {
		const char* semi = strchr(p, ';');
		const size_t len = semi ? static_cast<size_t>(semi - p) : strlen(p);
		if (len > 5 && memcmp(p, "unix:", 5) == 0) {
			abstract = false;
			if (addressvalue(p, len, "path", name, size, cut))
				return true;
			abstract = true;
			if (addressvalue(p, len, "abstract", name, size, cut))
				return true;
		}
		p += len + (semi ? 1 : 0);
	}
	return false;
}

}  // namespace

busfault findbus(const char* address, const char* runtimedir, bussock& out)
{
	out.name[0] = '\0';
	out.abstract = false;
	out.cut = false;
	if (address)
		return unixsocket(address, out.name, sizeof out.name, out.abstract, out.cut)
			       ? busfault::none
			       : busfault::badaddress;
	if (!runtimedir)
		return busfault::noaddress;
	text path(out.name, sizeof out.name);
	path.add(runtimedir);
	path.add("/bus");
	out.cut = path.cut();
	return busfault::none;
}

bool bussocket(const char* address, const char* runtimedir, char* name, size_t size)
{
	bussock bus;
	if (findbus(address, runtimedir, bus) != busfault::none || bus.cut)
		return false;
	text out(name, size);
	out.add(bus.abstract ? "@" : "");
	out.add(bus.name);
	return !out.full();
}

}  // namespace typra
