/*
 * Reads JSON in place by moving p_ towards end_, building no tree. Each reader skips leading
 * spaces and returns false when its kind of value isn't there; object passes each key to a
 * callback that reads the value with the same cursor. A failed string or object may leave the
 * cursor partway through.
 */
#include "linux/targets/sway/json.h"

#include <string.h>

namespace typra {

namespace {

char unescape(char c)
{
	switch (c) {
	case 'n':
		return '\n';
	case 't':
		return '\t';
	case 'r':
		return '\r';
	case 'b':
		return '\b';
	case 'f':
		return '\f';
	default:
		return c;  // " \ / and u
	}
}

}  // namespace

bool json_cursor::eat(char c)
{
	space();
	if (p_ < end_ && *p_ == c) {
		++p_;
		return true;
	}
	return false;
}

bool json_cursor::string(char* out, size_t size)
{
	if (!eat('"'))
		return false;
	size_t used = 0;
	while (p_ < end_ && *p_ != '"') {
		char c = *p_++;
		if (c == '\\') {
			if (p_ >= end_)
				return false;
			c = unescape(*p_++);
			// An escaped u is the only way to get here, as unescape returns it unchanged.
			if (c == 'u') {  // \uXXXX: not needed for sway's texts
				if (end_ - p_ < 4)
					return false;
				p_ += 4;
				c = '?';
			}
		}
		// A text too long for out is cut, but still read to its closing quote.
		if (out && used + 1 < size)
			out[used++] = c;
	}
	if (out && size > 0)
		out[used] = '\0';
	if (p_ == end_)
		return false;  // unterminated: p_ may not pass the end
	++p_;
	return true;
}

bool json_cursor::literal(const char* word)
{
	space();
	const size_t n = strlen(word);
	if (static_cast<size_t>(end_ - p_) < n || strncmp(p_, word, n) != 0)
		return false;
	p_ += n;
	return true;
}

bool json_cursor::integer(long& out)
{
	space();
	const bool negative = p_ < end_ && *p_ == '-';
	const char* p = p_ + (negative ? 1 : 0);
	const char* start = p;
	long v = 0;
	for (; p < end_ && *p >= '0' && *p <= '9'; ++p) {
		v = (v * 10) + (*p - '0');
		// Stops long before v could overflow.
		if (v > 1000000)
			return false;
	}
	if (p == start || (p < end_ && strchr(",]} \t\r\n", *p) == nullptr))
		return false;
	// Moved only on success: "12.5" fails at the dot with the cursor still on the 1, so it can be
	// skipped instead.
	p_ = p;
	out = negative ? -v : v;
	return true;
}

bool json_cursor::skip()
{
	space();
	if (p_ < end_ && *p_ == '"')
		return string(nullptr, 0);
	if (p_ < end_ && (*p_ == '[' || *p_ == '{')) {
		int depth = 0;
		while (p_ < end_) {
			// Strings are passed whole, so brackets inside them don't count.
			if (*p_ == '"') {
				if (!string(nullptr, 0))
					return false;
				continue;
			}
			if (*p_ == '[' || *p_ == '{')
				++depth;
			else if (*p_ == ']' || *p_ == '}')
				--depth;
			++p_;
			if (depth == 0)
				return true;
		}
		return false;
	}
	const char* start = p_;
	while (p_ < end_ && strchr(",]} \t\r\n", *p_) == nullptr)
		++p_;
	return p_ > start;
}

bool json_cursor::object(reader member, void* context)
{
	if (!eat('{'))
		return false;
	if (eat('}'))
		return true;
	do {
		// Names over 15 characters reach member cut. It must consume the value, or the ',' or '}'
		// isn't found.
		char key[16];
		if (!string(key, sizeof key) || !eat(':') || !member(*this, key, context))
			return false;
	} while (eat(','));
	return eat('}');
}

bool json_cursor::done()
{
	space();
	return p_ == end_;
}

void json_cursor::space()
{
	while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
		++p_;
}

}  // namespace typra
