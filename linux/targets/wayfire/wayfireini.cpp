#include "linux/targets/wayfire/wayfireini.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "linux/store/inifile.h"

namespace typra {

namespace {

// std::isspace's, in the C locale.
bool space(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

// One line of the file: [begin, next) with its LF; [begin, stop) what is
// left of it after the comment and the white space at its end.
struct physical {
	const char* begin;
	const char* stop;
	const char* next;
	bool newline;
	// It goes on into the next line: it ends in a backslash, not an
	// escaped one.
	bool joins() const
	{
		return stop > begin && stop[-1] == '\\' && (stop - 1 == begin || stop[-2] != '\\');
	}
};

physical physical_at(const char* p, const char* end)
{
	physical l{};
	l.begin = p;
	const char* eol = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
	l.newline = eol != nullptr;
	l.next = eol ? eol + 1 : end;
	const char* stop = eol ? eol : end;
	for (const char* q = p; q < stop; ++q) {
		if (*q == '#' && (q == p || q[-1] != '\\')) {
			stop = q;
			break;
		}
	}
	while (stop > p && space(stop[-1]))
		--stop;
	l.stop = stop;
	return l;
}

// A line as wayfire reads it, over as many lines of the file as join:
// [begin, next) their bytes, last the last of them.
struct logical {
	const char* begin;
	const char* next;
	physical last;
	bool open;  // it ends with the file, still to go on
};

class lines {
public:
	lines(const char* text, size_t n) : at_(text), end_(text + n) {}
	bool next(logical& l)
	{
		if (at_ >= end_)
			return false;
		l.begin = at_;
		for (;;) {
			l.last = physical_at(at_, end_);
			at_ = l.last.next;
			l.open = l.last.joins();
			if (!l.open || at_ >= end_)
				break;
		}
		l.next = at_;
		return true;
	}
	const char* end() const { return end_; }

private:
	const char* at_;
	const char* end_;
};

// Each byte of the line's text, joined, as a pointer into the file.
template <class F> void each_byte(const logical& l, const char* end, F f)
{
	for (const char* p = l.begin; p < l.next;) {
		const physical x = physical_at(p, end);
		// A joining backslash is no part of the text.
		const char* stop = x.stop - (x.joins() ? 1 : 0);
		for (const char* q = x.begin; q < stop; ++q)
			f(q);
		p = x.next;
	}
}

// What a line holds: a section's name, or an option's name and where its
// value starts and ends in the file.
struct parsed {
	enum : uint8_t { none, section, option } is = none;
	char name[128];
	bool long_ = false;               // longer than name holds: none typra looks for
	const char* value = nullptr;      // its first byte
	const char* value_end = nullptr;  // past its last
};

void add_to(parsed& r, size_t& k, char c)
{
	if (k + 1 < sizeof r.name)
		r.name[k++] = c;
	else
		r.long_ = true;
}

// [name]: the name between first and last.
void section_at(const logical& l, const char* end, const char* first, const char* last, parsed& r)
{
	r.is = parsed::section;
	size_t k = 0;
	each_byte(l, end, [&](const char* p) {
		if (p > first && p < last)
			add_to(r, k, *p);
	});
	r.name[k] = '\0';
}

// name = value: the name from first, the value after equals.
void option_at(const logical& l, const char* end, const char* first, const char* equals, parsed& r)
{
	r.is = parsed::option;
	size_t k = 0;
	const char* name_end = nullptr;
	each_byte(l, end, [&](const char* p) {
		if (p < equals && !space(*p))
			name_end = p;
	});
	each_byte(l, end, [&](const char* p) {
		if (p >= first && name_end && p <= name_end)
			add_to(r, k, *p);
		if (p > equals && !space(*p)) {
			if (!r.value)
				r.value = p;
			r.value_end = p + 1;
		}
	});
	r.name[k] = '\0';
	// An empty value goes right after the '='.
	if (!r.value)
		r.value = r.value_end = equals + 1;
}

parsed parse(const logical& l, const char* end)
{
	parsed r;
	const char* first = nullptr;
	const char* last = nullptr;
	const char* equals = nullptr;
	each_byte(l, end, [&](const char* p) {
		if (!space(*p)) {
			if (!first)
				first = p;
			last = p;
		}
		if (*p == '=' && !equals)
			equals = p;
	});
	if (!first)
		return r;
	if (*first == '[' && *last == ']' && first != last)
		section_at(l, end, first, last, r);
	else if (equals)
		option_at(l, end, first, equals, r);
	return r;
}

bool is(const parsed& r, const char* name)
{
	return !r.long_ && strcmp(r.name, name) == 0;
}

constexpr size_t most_keys = 8;

// What the first pass finds: the keys the section has, and where the
// missing go.
struct survey {
	bool have[most_keys];
	const char* after;  // after this line's end
	logical at;         // that line
	bool open;          // the last line goes on past the end
};

survey look(const char* text, size_t n, const char* section, const char* const* keys, size_t count)
{
	survey v{};
	lines all(text, n);
	logical l;
	bool in = false;
	while (all.next(l)) {
		v.open = l.open;
		const parsed r = parse(l, all.end());
		if (r.is == parsed::section)
			in = is(r, section);
		if (in && r.is != parsed::none) {
			v.after = l.next;
			v.at = l;
		}
		for (size_t i = 0; in && r.is == parsed::option && i < count; ++i)
			if (is(r, keys[i]))
				v.have[i] = true;
	}
	return v;
}

// Which of the keys the line sets, the last that matches; count for none.
size_t which(const parsed& r, bool in, const char* const* keys, size_t count)
{
	if (!in || r.is != parsed::option)
		return count;
	for (size_t i = count; i-- > 0;)
		if (is(r, keys[i]))
			return i;
	return count;
}

// A new section's header after the text: a blank line between, which also
// ends a last line left going on.
void put_section(ini_builder& b, const char* text, size_t n, bool open, const char* section)
{
	if (n > 0 && text[n - 1] != '\n')
		b.put("\n");
	if (n > 0 && (open || n < 2 || text[n - 2] != '\n'))
		b.put("\n");
	b.put("[");
	b.put(section);
	b.put("]\n");
}

}  // namespace

bool wayfire_value(
	const char* text, size_t n, const char* section, const char* key, char* out, size_t size)
{
	lines all(text, n);
	logical l;
	bool in = false;
	bool found = false;
	while (all.next(l)) {
		const parsed r = parse(l, all.end());
		if (r.is == parsed::section)
			in = is(r, section);
		if (!in || r.is != parsed::option || !is(r, key))
			continue;
		// Its value, joined; a long one cut.
		size_t k = 0;
		each_byte(l, all.end(), [&](const char* p) {
			if (p >= r.value && p < r.value_end && k + 1 < size)
				out[k++] = *p;
		});
		out[k] = '\0';
		found = true;
	}
	return found;
}

size_t wayfire_set(const char* text, size_t n, const char* section, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size)
{
	if (!text)
		n = 0;
	if (count > most_keys)
		return 0;
	const survey v = look(text, n, section, keys, count);
	ini_builder b(out, size);
	lines all(text, n);
	logical l;
	bool in = false;
	while (all.next(l)) {
		const parsed r = parse(l, all.end());
		if (r.is == parsed::section)
			in = is(r, section);
		const size_t set = which(r, in, keys, count);
		if (set < count) {
			b.span(l.begin, r.value);
			b.put(values[set]);
			b.span(r.value_end, l.next);
		} else {
			b.span(l.begin, l.next);
		}
		if (l.next == v.after) {
			if (!v.at.last.newline)
				b.put("\n");
			// A blank line ends a line left going on.
			if (v.at.open)
				b.put("\n");
			ini_missing(b, keys, values, count, v.have, " = ", "\n");
		}
	}
	if (!v.after) {
		put_section(b, text, n, v.open, section);
		ini_missing(b, keys, values, count, v.have, " = ", "\n");
	}
	return b.done();
}

}  // namespace typra
