#include "linux/targets/sway/sway.h"

#include <errno.h>
#include <string.h>

#include "linux/session/desktop.h"
#include "text/text.h"

namespace typra {

namespace {

const char i3magic[] = {'i', '3', '-', 'i', 'p', 'c'};

// A cursor over JSON text: just enough to walk sway's replies.
class cursor {
public:
	cursor(const char* text, size_t len) : p_(text), end_(text + len) {}
	bool eat(char c)
	{
		space();
		if (p_ < end_ && *p_ == c) {
			++p_;
			return true;
		}
		return false;
	}
	// A string, unescaped and cut to size into out (when not null).
	bool string(char* out, size_t size)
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
				if (c == 'u') {  // \uXXXX: not needed for sway's texts
					if (end_ - p_ < 4)
						return false;
					p_ += 4;
					c = '?';
				}
			}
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
	bool literal(const char* word)
	{
		space();
		const size_t n = strlen(word);
		if (static_cast<size_t>(end_ - p_) < n || strncmp(p_, word, n) != 0)
			return false;
		p_ += n;
		return true;
	}
	// Any value, skipped: a container to its matching close, strings whole.
	bool skip()
	{
		space();
		if (p_ < end_ && *p_ == '"')
			return string(nullptr, 0);
		if (p_ < end_ && (*p_ == '[' || *p_ == '{')) {
			int depth = 0;
			while (p_ < end_) {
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
	bool done()
	{
		space();
		return p_ == end_;
	}

private:
	void space()
	{
		while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
			++p_;
	}
	static char unescape(char c)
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
	const char* p_;
	const char* end_;
};

// The cause of a failed exchange with what helps; null for a plain strerror.
const char* cause(int error)
{
	switch (error) {
	case ENOENT:
		return "no such socket; a SWAYSOCK left from a sway that has ended? run typra in "
		       "sway's session";
	case ECONNREFUSED:
		return "nobody listening; a SWAYSOCK left from a sway that has ended? run typra in "
		       "sway's session";
	case ETIMEDOUT:
		return "sway did not answer within 2 s";
	case EPROTO:
		return "not an i3-ipc answer; is SWAYSOCK sway's socket?";
	case EMSGSIZE:
		return "sway's answer is too long";
	default:
		return nullptr;
	}
}

}  // namespace

size_t i3frame(uint32_t type, const char* payload, size_t len, char* out, size_t size)
{
	if (len > UINT32_MAX || size < i3headersize || len > size - i3headersize)
		return 0;
	const uint32_t length = static_cast<uint32_t>(len);
	memcpy(out, i3magic, sizeof i3magic);
	memcpy(out + 6, &length, 4);
	memcpy(out + 10, &type, 4);
	memcpy(out + i3headersize, payload, len);
	return i3headersize + len;
}

bool i3header(const char* in, uint32_t& len, uint32_t& type)
{
	if (memcmp(in, i3magic, sizeof i3magic) != 0)
		return false;
	memcpy(&len, in + 6, 4);
	memcpy(&type, in + 10, 4);
	return true;
}

size_t swaycommands(const setting& want, char* out, size_t size)
{
	// sway's repeat_rate is a whole number a second: the nearest to the AT
	// table's (2.0 and 30.0 exactly for the presets; 10.9 becomes 11).
	const unsigned rate = (static_cast<unsigned>(want.ratetenths) + 5) / 10;
	text command(out, size);
	command.add("input type:keyboard repeat_delay ");
	command.number(static_cast<unsigned>(want.delay));
	command.add("; input type:keyboard repeat_rate ");
	command.number(rate);
	return command.full() ? 0 : command.used();
}

namespace {

// One result object: false when it isn't one.
bool result(cursor& in, bool& success, char* why, size_t size)
{
	success = false;
	if (!in.eat('{'))
		return false;
	if (in.eat('}'))
		return true;
	do {
		char key[16];
		if (!in.string(key, sizeof key) || !in.eat(':'))
			return false;
		bool ok = true;
		if (strcmp(key, "success") == 0) {
			success = in.literal("true");
			ok = success || in.literal("false");
		} else if (strcmp(key, "error") == 0) {
			ok = in.string(why, size);
		} else {
			ok = in.skip();
		}
		if (!ok)
			return false;
	} while (in.eat(','));
	return in.eat('}');
}

}  // namespace

i3reply i3parse(const char* json, size_t len, char* error, size_t size)
{
	if (size > 0)
		error[0] = '\0';
	cursor in(json, len);
	const i3reply malformed{-1, 0};
	i3reply r{0, 0};
	if (!in.eat('['))
		return malformed;
	if (in.eat(']'))
		return in.done() ? r : malformed;
	do {
		bool success = false;
		char why[200] = "";
		if (!result(in, success, why, sizeof why))
			return malformed;
		++r.commands;
		if (!success && r.failed++ == 0 && size > 0) {
			strncpy(error, why, size - 1);
			error[size - 1] = '\0';
		}
	} while (in.eat(','));
	return in.eat(']') && in.done() ? r : malformed;
}

bool swayapply(i3io& io, const char* path, const setting& want, char* detail, size_t size)
{
	char commands[128];
	char request[i3headersize + sizeof commands];
	const size_t clen = swaycommands(want, commands, sizeof commands);
	const size_t n = i3frame(i3runcommand, commands, clen, request, sizeof request);
	char reply[4096];
	size_t len = 0;
	uint32_t type = 0;
	text out(detail, size);
	const int error = io.exchange(path, request, n, reply, sizeof reply, len, type);
	if (error != 0) {
		out.add(path);
		out.add(": ");
		const char* why = cause(error);
		out.add(why ? why : strerror(error));
		return false;
	}
	char why[200];
	const i3reply r =
		type == i3runcommand ? i3parse(reply, len, why, sizeof why) : i3reply{-1, 0};
	if (r.commands == 2 && r.failed == 0)
		return true;
	if (r.failed == 0) {
		out.add("sway's answer was not understood");
		return false;
	}
	out.add("sway said: ");
	out.add(why[0] ? why : "it failed");
	return false;
}

namespace {

bool swaypresent(const session& s)
{
	return swaysession(s);
}

bool swaytargetapply(const session& s, const setting& want, char* detail, size_t size)
{
	systemi3 io;
	return swayapply(io, s.swaysock, want, detail, size);
}

}  // namespace

const target swaytarget = {"sway", kind::desktop, swaypresent, swaytargetapply};

}  // namespace typra
