/*
 * Walks the bytes of an Xauthority file entry by entry until one fits the connection, and
 * separately builds the path of that file. All reading goes through a cursor that checks every
 * length against the bytes left, so the search ends at the first entry it can't read whole. The
 * cookie it hands out points into the caller's buffer and lives only as long as that does.
 */
#include "linux/targets/x11/xauthority.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "text/text.h"

namespace typra {

namespace {

// An entry: family, then address, number, name and data, each a 16-bit
// length and its bytes; every number most significant byte first (Xau).
struct field {
	const uint8_t* bytes;
	size_t len;
};

struct reader {
	const uint8_t* p;
	size_t left;

	bool get16(unsigned& v)
	{
		if (left < 2)
			return false;
		v = static_cast<unsigned>(p[0]) << 8 | p[1];
		p += 2;
		left -= 2;
		return true;
	}
	// The length is held against what remains after its own two bytes: 00 05 with four bytes
	// behind it fails, while 00 00 gives an empty field.
	bool get(field& f)
	{
		unsigned len = 0;
		if (!get16(len) || len > left)
			return false;
		f = {p, len};
		p += len;
		left -= len;
		return true;
	}
};

bool same(const field& f, const void* bytes, size_t len)
{
	// An empty field matches a null pointer of length 0, which memcmp must not be given.
	return f.len == len && (len == 0 || memcmp(f.bytes, bytes, len) == 0);
}

}  // namespace

bool find_cookie(
	const uint8_t* file, size_t n, const xauth_key& key, const uint8_t*& data, size_t& data_len)
{
	data = nullptr;
	data_len = 0;
	reader r{file, n};
	for (;;) {
		unsigned family = 0;
		field address{};
		field number{};
		field name{};
		field value{};
		if (!r.get16(family) || !r.get(address) || !r.get(number) || !r.get(name) ||
			!r.get(value))
			return false;
		const bool where =
			family == family_wild ||
			(family == key.family && same(address, key.address, key.address_len));
		const bool display =
			number.len == 0 || same(number, key.number, strlen(key.number));
		if (where && display && same(name, cookie_name, sizeof cookie_name - 1)) {
			data = value.bytes;
			data_len = value.len;
			return true;
		}
	}
}

bool xauthority_path(const char* xauthority, const char* home, char* path, size_t size)
{
	const char* dir = nullptr;
	const char* file = xauthority;
	if (!file || !*file) {
		if (!home || !*home)
			return false;
		dir = home;
		file = "/.Xauthority";
	}
	text out(path, size);
	out.add(dir ? dir : "");
	out.add(file);
	return !out.cut();
}

}  // namespace typra
