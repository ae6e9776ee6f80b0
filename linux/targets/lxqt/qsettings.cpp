#include "linux/targets/lxqt/qsettings.h"

#include <stddef.h>
#include <string.h>

#include "text/text.h"

namespace typra {

namespace {

bool blank(char c)
{
	return c == ' ' || c == '\t';
}

// The first c in [p, stop), or null. A line is a few dozen bytes: a loop
// costs less than memchr's setup.
const char* find(const char* p, const char* stop, char c)
{
	for (; p < stop; ++p)
		if (*p == c)
			return p;
	return nullptr;
}

// Qt's QByteArray::trimmed() drops these.
bool space(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

unsigned hex_digits(const char* p, const char* stop, int n)
{
	unsigned v = 0;
	for (int i = 0; i < n; ++i, ++p) {
		if (p >= stop)
			return ~0u;
		const int d = hex_digit(*p);
		if (d < 0)
			return ~0u;
		v = v * 16 + static_cast<unsigned>(d);
	}
	return v;
}

// A name as QSettings unescapes a group or key: %XX a byte, %UXXXX a code
// point (UTF-8), a backslash a '/'. Its length in out, or size when it
// doesn't fit.
size_t unescape(const char* a, const char* b, char* out, size_t size)
{
	size_t k = 0;
	auto put = [&](unsigned c) {
		if (k < size)
			out[k] = static_cast<char>(c);
		++k;
	};
	while (a < b) {
		const unsigned byte = *a == '%' ? hex_digits(a + 1, b, 2) : ~0u;
		const unsigned point =
			*a == '%' && a + 1 < b && a[1] == 'U' ? hex_digits(a + 2, b, 4) : ~0u;
		if (point != ~0u) {
			if (point < 0x80) {
				put(point);
			} else if (point < 0x800) {
				put(0xc0 | (point >> 6));
				put(0x80 | (point & 0x3f));
			} else {
				put(0xe0 | (point >> 12));
				put(0x80 | ((point >> 6) & 0x3f));
				put(0x80 | (point & 0x3f));
			}
			a += 6;
		} else if (byte != ~0u) {
			put(byte);
			a += 3;
		} else {
			put(*a == '\\' ? '/' : static_cast<unsigned char>(*a));
			++a;
		}
	}
	return k <= size ? k : size;
}

// [a, b) unescaped is name.
bool unescapes_to(const char* a, const char* b, const char* name)
{
	// Up to the first escape the bytes stand for themselves.
	const char* n = name;
	for (const char* p = a; p < b; ++p, ++n) {
		if (*p == '%' || *p == '\\') {
			char out[256];
			const size_t k = unescape(a, b, out, sizeof out);
			return k == strlen(name) && k < sizeof out && memcmp(out, name, k) == 0;
		}
		if (*n == '\0' || *p != *n)
			return false;
	}
	return *n == '\0';
}

bool same_letters(const char* a, size_t n, const char* b)
{
	if (strlen(b) != n)
		return false;
	for (size_t i = 0; i < n; ++i) {
		const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
		if (x != b[i])
			return false;
	}
	return true;
}

// The group a section line names, as QSettings reads it: from the '[' to
// the first ']' before a ';' comment (or to the comment or the line's end
// when there is none), trimmed; "general" in any case is General, the
// keys outside any section; "%general" a group of that name.
bool group_is(const char* p, const char* stop, const char* name)
{
	const char* semi = find(p + 1, stop, ';');
	const char* end = semi ? semi : stop;
	const char* close = find(p + 1, end, ']');
	const char* a = p + 1;
	const char* b = close ? close : end;
	while (a < b && space(*a))
		++a;
	while (b > a && space(b[-1]))
		--b;
	const size_t len = static_cast<size_t>(b - a);
	if (same_letters(a, len, "general"))
		return strcmp(name, "General") == 0;
	if (same_letters(a, len, "%general"))
		return strlen(name) == 7 && memcmp(a + 1, name, 7) == 0;
	return unescapes_to(a, b, name);
}

// One line of the file, as QSettings reads it: [begin, next) its bytes with
// the line ending, [p, stop) its text without the spaces around it. A line
// that sets a value and ends in a backslash goes on into the next one.
struct line {
	const char* begin;
	const char* next;
	const char* p;
	const char* stop;
	bool section() const { return p < stop && *p == '['; }
	bool comment() const { return p == stop || *p == ';'; }
	const char* equals() const { return comment() || section() ? nullptr : find(p, stop, '='); }
	// The section's group, or the key without the spaces around it, is name.
	bool named(const char* name) const
	{
		if (section())
			return group_is(p, stop, name);
		const char* a = p;
		const char* b = equals();
		if (!b)
			return false;
		while (a < b && blank(*a))
			++a;
		while (b > a && blank(b[-1]))
			--b;
		return unescapes_to(a, b, name);
	}
	// The ending of its last line: "\n", "\r\n", or none at the end of the file.
	const char* ending() const { return end; }
	const char* end;
	bool joins;  // its last line ends in a backslash
};

// QSettings ends a line at LF, CR LF or a CR alone: where the line from p
// ends, and its ending ("" at the end of the text).
const char* line_end(const char* p, const char* end)
{
	while (p < end && *p != '\n' && *p != '\r')
		++p;
	return p;
}
const char* ending(const char* eol, const char* end)
{
	if (eol == end)
		return "";
	if (*eol == '\n')
		return "\n";
	return eol + 1 < end && eol[1] == '\n' ? "\r\n" : "\r";
}

class lines {
public:
	lines(const char* ini, size_t n) : at_(ini), end_(ini + n) {}
	bool next(line& l)
	{
		if (at_ >= end_)
			return false;
		l.begin = at_;
		l.p = at_;
		for (;;) {
			const char* eol = line_end(at_, end_);
			l.end = ending(eol, end_);
			// Only a backslash right before the line's end joins the next.
			l.joins = eol > at_ && eol[-1] == '\\';
			l.stop = eol;
			at_ = eol + strlen(l.end);
			trim(l);
			if (!(l.joins && l.equals()) || at_ >= end_)
				break;
		}
		l.next = at_;
		return true;
	}

private:
	static void trim(line& l)
	{
		while (l.p < l.stop && blank(*l.p))
			++l.p;
		while (l.stop > l.p && blank(l.stop[-1]))
			--l.stop;
	}
	const char* at_;
	const char* end_;
};

class writer {
public:
	writer(char* buf, size_t size) : buf_(buf), size_(size) {}
	void add(const char* p, size_t n)
	{
		if (used_ + n <= size_)
			memcpy(buf_ + used_, p, n);
		used_ += n;
	}
	void add(const char* s) { add(s, strlen(s)); }
	void entry(const char* key, const char* value, const char* ending)
	{
		add(key);
		add("=");
		add(value);
		add(ending);
	}
	size_t result() const { return used_ <= size_ ? used_ : 0; }

private:
	char* buf_;
	size_t size_;
	size_t used_ = 0;
};

constexpr size_t most_keys = 8;

int key_of(const line& l, const char* const* keys, size_t count)
{
	for (size_t i = 0; i < count; ++i)
		if (l.named(keys[i]))
			return static_cast<int>(i);
	return -1;
}

// The text after the = of the last line that sets key in [group].
bool last_value(const char* ini, size_t n, const char* group, const char* key, const char*& value,
	const char*& stop)
{
	bool in = strcmp(group, "General") == 0;
	value = nullptr;
	lines all(ini, n);
	for (line l{}; all.next(l);) {
		if (l.section()) {
			in = l.named(group);
		} else if (in && l.named(key)) {
			value = l.equals() + 1;
			stop = l.stop;
		}
	}
	return value != nullptr;
}

// The value without spaces around it, one pair of quotes or a ; comment.
void unquote(const char*& value, const char*& stop)
{
	while (value < stop && blank(*value))
		++value;
	if (value < stop && *value == '"') {
		const char* quote = find(value + 1, stop, '"');
		++value;
		stop = quote ? quote : stop;
		return;
	}
	const char* semi = find(value, stop, ';');
	stop = semi ? semi : stop;
	while (stop > value && blank(stop[-1]))
		--stop;
}

// The value into out, cut to size: a backslash ending a line joins the
// next one to it, as one ending the file ends the value.
void unjoin(const char* value, const char* stop, char* out, size_t size)
{
	if (size == 0)
		return;
	size_t k = 0;
	for (const char* p = value; p < stop && k + 1 < size; ++p) {
		if (*p == '\\' && p + 1 == stop)
			break;
		if (*p == '\\' && (p[1] == '\n' || p[1] == '\r')) {
			// Past the line's end: LF, CR LF or CR.
			p += p + 2 < stop && p[1] == '\r' && p[2] == '\n' ? 2 : 1;
			continue;
		}
		out[k++] = *p;
	}
	out[k] = '\0';
}

}  // namespace

bool qsettings_value(
	const char* ini, size_t n, const char* group, const char* key, char* out, size_t size)
{
	const char* value = nullptr;
	const char* stop = nullptr;
	if (!last_value(ini, n, group, key, value, stop))
		return false;
	unquote(value, stop);
	unjoin(value, stop, out, size);
	return true;
}

namespace {

// An edit of one group's keys: where they are, then the text with them set.
class editor {
public:
	editor(const char* ini, size_t n, const char* group, const char* const* keys,
		const char* const* values, size_t count)
	    : ini_(ini), n_(n), group_(group), keys_(keys), values_(values), count_(count)
	{}

	// Which keys are set already, where the group's last section ends, and
	// whether the last line is empty.
	void scan()
	{
		lines all(ini_, n_);
		bool in = general();
		for (line l{}; all.next(l);) {
			blankend_ = l.p == l.stop && *l.ending();
			lastend_ = l.ending();
			lastjoins_ = l.joins;
			if (l.section())
				in = l.named(group_);
			if (in && (l.section() || l.equals())) {
				after_ = l.next;
				// A backslash at its end would join the next line to it.
				joins_ = l.equals() && l.joins;
			}
			const int k = in && !l.section() ? key_of(l, keys_, count_) : -1;
			if (k >= 0)
				found_[k] = true;
		}
	}

	void write(writer& w) const
	{
		lines all(ini_, n_);
		bool in = general();
		for (line l{}; all.next(l);) {
			if (l.section())
				in = l.named(group_);
			const int k = in && !l.section() ? key_of(l, keys_, count_) : -1;
			if (k >= 0)
				w.entry(keys_[k], values_[k], l.ending());
			else
				w.add(l.begin, static_cast<size_t>(l.next - l.begin));
			if (l.next == after_) {
				// New lines end as that one does (a blank one after a CR
				// alone must not make a CR LF of it).
				const char* end = *l.ending() ? l.ending() : "\n";
				if (!*l.ending())
					w.add(end);
				missing(w, joins_, end);
			}
		}
		if (!after_)
			section(w);
	}

private:
	bool general() const { return strcmp(group_, "General") == 0; }

	// The keys not set yet, each on a line of its own ending in end; after a
	// blank line when blank (one that would otherwise join the line before).
	void missing(writer& w, bool blank, const char* end) const
	{
		for (size_t i = 0; i < count_; ++i) {
			if (found_[i])
				continue;
			if (blank)
				w.add(end);
			blank = false;
			w.entry(keys_[i], values_[i], end);
		}
	}

	// A new section at the end, a blank line before it as QSettings puts one,
	// in the file's last line ending.
	void section(writer& w) const
	{
		const char* end = *lastend_ ? lastend_ : "\n";
		if (n_ > 0 && !*lastend_)
			w.add(end);
		if (n_ > 0 && (!blankend_ || lastjoins_))
			w.add(end);
		w.add("[");
		w.add(group_);
		w.add("]");
		w.add(end);
		missing(w, false, end);
	}

	const char* ini_;
	size_t n_;
	const char* group_;
	const char* const* keys_;
	const char* const* values_;
	size_t count_;
	bool found_[most_keys] = {};
	const char* after_ = nullptr;
	bool joins_ = false;
	bool blankend_ = false;
	const char* lastend_ = "";
	bool lastjoins_ = false;
};

}  // namespace

size_t qsettings_set(const char* ini, size_t n, const char* group, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size)
{
	if (count > most_keys)
		return 0;
	editor edit(ini, n, group, keys, values, count);
	edit.scan();
	writer w(out, size);
	edit.write(w);
	return w.result();
}

}  // namespace typra
