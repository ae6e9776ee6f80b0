/*
 * Answers the scanner's questions about single characters, names, encodings and references, with
 * no state kept between calls. rcxml_char decodes one character in the chosen encoding, and the
 * tests of characters and names then work on the code point, whatever the encoding was. Functions
 * that return a length give the bytes taken from the input, with 0 for input that is not valid, so
 * a caller must check for 0 before it advances.
 */
#include "linux/targets/labwc/rcxmltext.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

char lower(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_case(const char* p, size_t len, const char* name)
{
	if (strlen(name) != len)
		return false;
	for (size_t i = 0; i < len; ++i)
		if (lower(p[i]) != lower(name[i]))
			return false;
	return true;
}

struct encoding_name {
	const char* name;
	rcxml_encoding e;
};

// libxml2's own handlers and aliases for these (encoding.c).
const encoding_name encoding_names[] = {
	{"UTF-8", rcxml_encoding::utf8},
	{"UTF8", rcxml_encoding::utf8},
	{"ISO-8859-1", rcxml_encoding::latin1},
	{"ISO-LATIN-1", rcxml_encoding::latin1},
	{"ISO LATIN 1", rcxml_encoding::latin1},
	{"ISO_8859-1", rcxml_encoding::latin1},
	{"LATIN1", rcxml_encoding::latin1},
	{"US-ASCII", rcxml_encoding::ascii},
	{"ASCII", rcxml_encoding::ascii},
};

struct range {
	uint32_t first;
	uint32_t last;
};

// NameStartChar beyond ASCII.
const range name_starts[] = {
	{0xc0, 0xd6},
	{0xd8, 0xf6},
	{0xf8, 0x2ff},
	{0x370, 0x37d},
	{0x37f, 0x1fff},
	{0x200c, 0x200d},
	{0x2070, 0x218f},
	{0x2c00, 0x2fef},
	{0x3001, 0xd7ff},
	{0xf900, 0xfdcf},
	{0xfdf0, 0xfffd},
	{0x10000, 0xeffff},
};

// What NameChar adds beyond ASCII.
const range name_chars[] = {
	{0xb7, 0xb7},
	{0x300, 0x36f},
	{0x203f, 0x2040},
};

bool within(const range* r, size_t count, uint32_t c)
{
	for (size_t i = 0; i < count; ++i)
		if (c >= r[i].first && c <= r[i].last)
			return true;
	return false;
}

// Bytes e2 82 ac give 2, then 0x82, then 0x20ac. On failure c may hold a partial value, so only
// the returned length tells whether it can be used.
size_t utf8(const uint8_t* p, size_t left, uint32_t& c)
{
	const uint8_t b = p[0];
	size_t len = 0;
	uint32_t least = 0;
	if (b < 0x80) {
		c = b;
		return 1;
	}
	// Lead bytes c0 and c1 could only begin overlong forms of ASCII, so two-byte sequences start
	// at c2.
	if (b >= 0xc2 && b <= 0xdf) {
		len = 2;
		least = 0x80;
		c = b & 0x1fu;
	} else if (b >= 0xe0 && b <= 0xef) {
		len = 3;
		least = 0x800;
		c = b & 0x0fu;
	} else if (b >= 0xf0 && b <= 0xf4) {
		len = 4;
		least = 0x10000;
		c = b & 0x07u;
	} else {
		return 0;
	}
	// Checked before the loop, which would otherwise read past the input when a sequence is cut
	// off.
	if (len > left)
		return 0;
	for (size_t k = 1; k < len; ++k) {
		if ((p[k] & 0xc0u) != 0x80)
			return 0;
		c = (c << 6) | (p[k] & 0x3fu);
	}
	// Refuses overlong forms, surrogates and values past Unicode's end: e0 80 80 decodes to 0,
	// below the 0x800 that three bytes must reach.
	if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
		return 0;
	return len;
}

struct entity {
	const char* name;
	char c;
};

const entity entities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// The digits of a character reference up to ';': its value, or past
// U+10FFFF when it is none.
uint32_t char_ref(const char* in, size_t n, size_t& i)
{
	const bool hex = i < n && in[i] == 'x';
	if (hex)
		++i;
	const size_t first = i;
	uint32_t v = 0;
	for (; i < n && in[i] != ';'; ++i) {
		const char d = lower(in[i]);
		uint32_t digit = 0;
		if (d >= '0' && d <= '9')
			digit = static_cast<uint32_t>(d - '0');
		else if (hex && d >= 'a' && d <= 'f')
			digit = static_cast<uint32_t>(d - 'a' + 10);
		else
			return 0x110000;
		// Tested after each digit, so v can't overflow however many digits follow: at most
		// 0x10ffff * 16 + 15 is ever computed.
		v = (v * (hex ? 16 : 10)) + digit;
		if (v > 0x10ffff)
			return 0x110000;
	}
	return i > first && i < n ? v : 0x110000;
}

}  // namespace

bool rcxml_encoding_named(const char* name, size_t len, rcxml_encoding& e)
{
	for (const encoding_name& en : encoding_names) {
		if (same_case(name, len, en.name)) {
			e = en.e;
			return true;
		}
	}
	return false;
}

// i must be below n, as the first byte is read without a check. A Latin-1 byte is its own code
// point, so there each byte is accepted.
size_t rcxml_char(const char* in, size_t n, size_t i, rcxml_encoding e, uint32_t& c)
{
	const auto* p = reinterpret_cast<const uint8_t*>(in + i);
	switch (e) {
	case rcxml_encoding::latin1:
		c = p[0];
		return 1;
	case rcxml_encoding::ascii:
		c = p[0];
		return p[0] < 0x80 ? 1 : 0;
	default:
		return utf8(p, n - i, c);
	}
}

bool rcxml_is_char(uint32_t c)
{
	return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
	       (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

bool rcxml_name_start(uint32_t c)
{
	// The colon is left out although XML itself allows it, because namespaces use it to separate
	// prefix and local part.
	if (c < 0x80)
		return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
	return within(name_starts, sizeof name_starts / sizeof name_starts[0], c);
}

bool rcxml_name_char(uint32_t c)
{
	if (rcxml_name_start(c))
		return true;
	if (c < 0x80)
		return (c >= '0' && c <= '9') || c == '-' || c == '.';
	return within(name_chars, sizeof name_chars / sizeof name_chars[0], c);
}

bool rcxml_blank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// in[i] must be the '&'. The length returned covers it and the ';': for "&#x41;" at 0, char_ref
// stops at 5 and the result is 6 with c 0x41.
size_t rcxml_reference(const char* in, size_t n, size_t i, uint32_t& c)
{
	size_t j = i + 1;
	if (j < n && in[j] == '#') {
		++j;
		c = char_ref(in, n, j);
		// One test covers both failures: char_ref's 0x110000 is no XML character, and neither is a
		// well-formed "&#0;".
		return rcxml_is_char(c) ? j + 1 - i : 0;
	}
	const char* end = static_cast<const char*>(memchr(in + j, ';', n - j));
	if (!end)
		return 0;
	const auto len = static_cast<size_t>(end - (in + j));
	for (const entity& en : entities) {
		// Entity names are compared with case, so "&AMP;" is not found. The ';' may lie far off in
		// later text, but the length then matches no name.
		if (strlen(en.name) == len && memcmp(in + j, en.name, len) == 0) {
			c = static_cast<uint8_t>(en.c);
			return len + 2;
		}
	}
	return 0;
}

}  // namespace typra
