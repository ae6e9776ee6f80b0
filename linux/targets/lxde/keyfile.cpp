#include "linux/targets/lxde/keyfile.h"

#include <stddef.h>
#include <string.h>

#include "linux/store/inifile.h"

namespace typra {

namespace {

// g_ascii_isspace's.
bool space(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool control(char c)
{
	return (c >= 0 && c < 0x20) || c == 0x7f;
}

enum class kind : unsigned char { none, group, key, fault };

// One line: [begin, next) with its LF, [p, stop) after the leading white
// space and before the CR LF or LF; a group's name or a key's name and
// value.
struct line {
	const char* begin;
	const char* next;
	const char* p;
	const char* stop;
	bool newline;  // ends in LF
	bool crlf;     // ends in CR LF
	kind is;
	const char* name;
	size_t name_len;
	const char* value;  // to stop
};

// g_key_file_is_group_name's: not empty, no bracket, no control character.
bool group_name(const char* a, const char* b)
{
	if (a == b)
		return false;
	for (; a < b; ++a)
		if (*a == '[' || *a == ']' || control(*a))
			return false;
	return true;
}

// g_key_file_is_key_name's: no '=' or bracket, but for a locale suffix
// ([ll_CC.enc@mod]) at its end.
bool key_name(const char* a, const char* b)
{
	const char* q = a;
	while (q < b && *q != '[' && *q != ']')
		++q;
	if (q == a)
		return false;
	if (q < b && *q == '[') {
		++q;
		while (q < b &&
			(static_cast<unsigned char>(*q) >= 0x80 || (*q >= '0' && *q <= '9') ||
				(*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '-' ||
				*q == '_' || *q == '.' || *q == '@'))
			++q;
		if (q == b || *q != ']')
			return false;
		++q;
	}
	return q == b;
}

void classify(line& l)
{
	l.is = kind::fault;
	if (memchr(l.begin, '\0', static_cast<size_t>(l.next - l.begin)))
		return;
	if (l.p == l.stop || *l.p == '#') {
		l.is = kind::none;
		return;
	}
	if (*l.p == '[') {
		const char* close = static_cast<const char*>(
			memchr(l.p, ']', static_cast<size_t>(l.stop - l.p)));
		const char* q = close ? close + 1 : l.stop;
		while (q < l.stop && (*q == ' ' || *q == '\t'))
			++q;
		if (close && q == l.stop) {
			if (group_name(l.p + 1, close)) {
				l.is = kind::group;
				l.name = l.p + 1;
				l.name_len = static_cast<size_t>(close - l.name);
			}
			return;
		}
	}
	const char* eq =
		static_cast<const char*>(memchr(l.p, '=', static_cast<size_t>(l.stop - l.p)));
	if (!eq || eq == l.p)
		return;
	const char* end = eq;
	while (end > l.p && space(end[-1]))
		--end;
	if (!key_name(l.p, end))
		return;
	const char* v = eq + 1;
	while (v < l.stop && space(*v))
		++v;
	l.is = kind::key;
	l.name = l.p;
	l.name_len = static_cast<size_t>(end - l.p);
	l.value = v;
}

class lines {
public:
	lines(const char* text, size_t n) : at_(text), end_(text + n) {}
	bool next(line& l)
	{
		if (at_ >= end_)
			return false;
		l = line{};
		l.begin = at_;
		const char* eol = static_cast<const char*>(
			memchr(at_, '\n', static_cast<size_t>(end_ - at_)));
		l.newline = eol != nullptr;
		l.stop = eol ? eol : end_;
		l.next = eol ? eol + 1 : end_;
		l.crlf = eol && eol > at_ && eol[-1] == '\r';
		if (l.crlf)
			--l.stop;
		l.p = at_;
		while (l.p < l.stop && space(*l.p))
			++l.p;
		at_ = l.next;
		classify(l);
		return true;
	}

private:
	const char* at_;
	const char* end_;
};

bool named(const line& l, const char* name)
{
	return l.name_len == strlen(name) && memcmp(l.name, name, l.name_len) == 0;
}

// The first failing line, or 0; a key before any group fails, and so does
// an Encoding other than UTF-8.
size_t fault_line(const char* text, size_t n)
{
	lines all(text, n);
	line l;
	bool in_group = false;
	for (size_t number = 1; all.next(l); ++number) {
		if (l.is == kind::group)
			in_group = true;
		if (l.is == kind::fault || (l.is == kind::key && !in_group))
			return number;
		if (l.is == kind::key && named(l, "Encoding") &&
			(l.stop - l.value != 5 || memcmp(l.value, "UTF-8", 5) != 0))
			return number;
	}
	return 0;
}

constexpr size_t most_keys = 8;

// What the first pass finds: the keys the group has, and where the missing
// go: after the last key (or the header) of the group's last section.
struct survey {
	bool have[most_keys];
	const char* after;
	bool newline;  // that line's ending
	bool crlf;
};

survey look(const char* text, size_t n, const char* group, const char* const* keys, size_t count)
{
	survey v{{}, nullptr, true, false};
	lines all(text, n);
	line l;
	bool in = false;
	while (all.next(l)) {
		if (l.is == kind::group)
			in = named(l, group);
		if (in && l.is != kind::none) {
			v.after = l.next;
			v.newline = l.newline;
			v.crlf = l.crlf;
		}
		for (size_t i = 0; in && l.is == kind::key && i < count; ++i)
			if (named(l, keys[i]))
				v.have[i] = true;
	}
	return v;
}

// Which of the keys the line sets, the last that matches; count for none.
size_t which(const line& l, bool in, const char* const* keys, size_t count)
{
	if (!in || l.is != kind::key)
		return count;
	for (size_t i = count; i-- > 0;)
		if (named(l, keys[i]))
			return i;
	return count;
}

// The text ends in a blank line, LF or CR LF.
bool ends_blank(const char* text, size_t n)
{
	return (n >= 2 && text[n - 2] == '\n') ||
	       (n >= 3 && text[n - 3] == '\n' && text[n - 2] == '\r');
}

// The ending for an unended last line: GKeyFile drops one CR before an LF,
// so a CR that ends the text stays in its line only with a CR LF after it.
const char* close_last(const char* text, size_t n)
{
	return n > 0 && text[n - 1] == '\r' ? "\r\n" : "\n";
}

// A new group's header after the text, a blank line between.
void put_group(ini_builder& b, const char* text, size_t n, const char* group)
{
	if (n > 0 && text[n - 1] != '\n')
		b.put(close_last(text, n));
	if (n > 0 && !ends_blank(text, n))
		b.put("\n");
	b.put("[");
	b.put(group);
	b.put("]\n");
}

}  // namespace

size_t keyfile_fault(const char* text, size_t n)
{
	return fault_line(text, n);
}

bool keyfile_value(
	const char* text, size_t n, const char* group, const char* key, char* out, size_t size)
{
	if (fault_line(text, n) != 0)
		return false;
	lines all(text, n);
	line l;
	bool in = false;
	bool found = false;
	while (all.next(l)) {
		if (l.is == kind::group)
			in = named(l, group);
		else if (in && l.is == kind::key && named(l, key)) {
			const size_t len = static_cast<size_t>(l.stop - l.value);
			const size_t k = len < size ? len : size - 1;
			memcpy(out, l.value, k);
			out[k] = '\0';
			found = true;
		}
	}
	return found;
}

size_t keyfile_set(const char* text, size_t n, const char* group, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size)
{
	if (!text)
		n = 0;
	if (count > most_keys || fault_line(text, n) != 0)
		return 0;
	const survey v = look(text, n, group, keys, count);
	ini_builder b(out, size);
	lines all(text, n);
	line l;
	bool in = false;
	while (all.next(l)) {
		if (l.is == kind::group)
			in = named(l, group);
		const size_t set = which(l, in, keys, count);
		if (set < count) {
			b.put(l.begin, static_cast<size_t>(l.value - l.begin));
			b.put(values[set]);
			b.put(l.stop, static_cast<size_t>(l.next - l.stop));
		} else {
			b.put(l.begin, static_cast<size_t>(l.next - l.begin));
		}
		if (l.next == v.after) {
			if (!v.newline)
				b.put(close_last(text, n));
			ini_missing(b, keys, values, count, v.have, "=", v.crlf ? "\r\n" : "\n");
		}
	}
	if (!v.after) {
		put_group(b, text, n, group);
		ini_missing(b, keys, values, count, v.have, "=", "\n");
	}
	return b.done();
}

}  // namespace typra
