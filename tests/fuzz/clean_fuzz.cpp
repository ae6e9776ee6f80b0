// What others said, made one clean line in a buffer of a size the input
// chooses: NUL-terminated within it, its length what used() says, and
// nothing in it a terminal acts on: no control character, only whole UTF-8
// sequences, none of them C1, a line or paragraph separator or a
// bidirectional mark.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "text/text.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

// Checks s is such text, decoding it on its own.
void shown(const unsigned char* s, size_t n)
{
	for (size_t i = 0; i < n;) {
		const unsigned c = s[i];
		check(c >= 0x20 && c != 0x7f);
		if (c < 0x80) {
			++i;
			continue;
		}
		const size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
		check(c >= 0xc2 && c <= 0xf4 && i + len <= n);
		unsigned cp = c & (0x7fu >> len);
		for (size_t k = 1; k < len; ++k) {
			check((s[i + k] & 0xc0) == 0x80);
			cp = cp << 6 | (s[i + k] & 0x3fu);
		}
		const unsigned least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
		check(cp >= least && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff));
		check(cp > 0x9f && cp != 0x061c && cp != 0x200e && cp != 0x200f &&
			!(cp >= 0x2028 && cp <= 0x202e) && !(cp >= 0x2066 && cp <= 0x2069));
		i += len;
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	const size_t room = data[0];
	const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
	std::unique_ptr<char[]> buf(new char[room + 1]);
	buf[room] = 'x';  // past the end: never written
	typra::text t(buf.get(), room);
	t.add("cause: ");
	t.clean(in.c_str());
	check(buf[room] == 'x');
	if (room == 0)
		return 0;
	check(std::strlen(buf.get()) == t.used() && t.used() < room);
	const std::string cleaned(buf.get() + (t.used() < 7 ? t.used() : 7));
	shown(reinterpret_cast<const unsigned char*>(cleaned.data()), cleaned.size());
	// Nothing was left out unless it says so.
	if (!t.cut())
		check(cleaned.size() >= std::strlen(in.c_str()) / 3);  // a 3-byte mark is one ?
	return 0;
}
