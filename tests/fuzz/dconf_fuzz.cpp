// dconf_value on arbitrary files: it reads only the file, ends, and a number
// it finds is a serialized variant of the type asked for, there in the file:
// its little-endian bytes, a NUL and the type. A key holds one type: it is
// never found both as 'u' and as 'b'.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "linux/targets/gnome/gnome.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

bool in_file(const uint8_t* db, size_t n, const uint8_t* bytes, size_t len)
{
	for (size_t at = 0; at + len <= n; ++at)
		if (std::memcmp(db + at, bytes, len) == 0)
			return true;
	return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// On the heap at its exact size: AddressSanitizer catches a read past it.
	std::unique_ptr<uint8_t[]> db(new uint8_t[size]);
	std::memcpy(db.get(), data, size);
	static const char* const keys[] = {"/org/gnome/desktop/peripherals/keyboard/repeat",
		"/org/gnome/desktop/peripherals/keyboard/delay",
		"/org/gnome/desktop/peripherals/keyboard/repeat-interval", "/", ""};
	for (const char* key : keys) {
		uint32_t u = 0xdeadbeef;
		uint32_t b = 0xdeadbeef;
		const bool is_u = typra::dconf_value(db.get(), size, key, 'u', u);
		const bool is_b = typra::dconf_value(db.get(), size, key, 'b', b);
		check(!(is_u && is_b));
		check(is_u || u == 0xdeadbeef);
		check(is_b || b == 0xdeadbeef);
		if (is_u || is_b)
			check(size >= 8 && std::memcmp(db.get(), "GVariant", 8) == 0);
		if (is_u) {
			const uint8_t v[] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
				static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24), 0,
				'u'};
			check(in_file(db.get(), size, v, sizeof v));
		}
		if (is_b) {
			check(b <= 0xff);
			const uint8_t v[] = {static_cast<uint8_t>(b), 0, 'b'};
			check(in_file(db.get(), size, v, sizeof v));
		}
	}
	return 0;
}
