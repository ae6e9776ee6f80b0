#include "linux/targets/kde/kconfig.h"

#include <stdint.h>
#include <string.h>

#include "text/text.h"

namespace typra {

namespace {

struct view {
	const char* p;
	size_t n;
};

// QByteArray's whitespace: space, \t \n \v \f \r.
bool space(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

view trim(view v)
{
	while (v.n > 0 && space(v.p[0])) {
		++v.p;
		--v.n;
	}
	while (v.n > 0 && space(v.p[v.n - 1]))
		--v.n;
	return v;
}

// Keeps what fits of what is put in out, and counts all of it.
struct sink {
	char* out;
	size_t size;
	size_t used;
	void put(char c)
	{
		if (used < size)
			out[used] = c;
		++used;
	}
	void put(const char* s, size_t n)
	{
		for (size_t i = 0; i < n; ++i)
			put(s[i]);
	}
	void put(const char* s) { put(s, strlen(s)); }
};

// KConfig's escapes decoded into out; the decoded length (more than size
// when it was cut). A text without a backslash is taken as it is, one with
// one trimmed first; a backslash at the end is dropped; a bad \x gives x;
// any other escape ends the decoding there, the rest kept as written.
size_t decode(view in, char* out, size_t size)
{
	sink s{out, size, 0};
	if (!memchr(in.p, '\\', in.n)) {
		s.put(in.p, in.n);
		return s.used;
	}
	in = trim(in);
	for (size_t i = 0; i < in.n; ++i) {
		if (in.p[i] != '\\') {
			s.put(in.p[i]);
			continue;
		}
		if (++i >= in.n)
			break;
		switch (in.p[i]) {
		case 's':
			s.put(' ');
			break;
		case 't':
			s.put('\t');
			break;
		case 'n':
			s.put('\n');
			break;
		case 'r':
			s.put('\r');
			break;
		case '\\':
			s.put('\\');
			break;
		case ';':
		case ',':
			s.put('\\');
			s.put(in.p[i]);
			break;
		case 'x':
			if (i + 2 < in.n) {
				const int hi = hex_digit(in.p[i + 1]);
				const int lo = hex_digit(in.p[i + 2]);
				s.put(hi < 0 || lo < 0 ? 'x' : static_cast<char>(hi << 4 | lo));
				i += 2;
			} else {
				s.put('x');
				i = in.n;
			}
			break;
		default:
			s.put('\\');
			s.put(in.p + i, in.n - i);
			return s.used;
		}
	}
	return s.used;
}

// Whether a name as written decodes to want; twice: or decoded twice, as
// KF5 decodes a key.
bool named(view written, const char* want, bool twice)
{
	char once[64] = "";
	const size_t want_n = strlen(want);
	const size_t n = decode(written, once, sizeof once);
	if (n == want_n && memcmp(once, want, n) == 0)
		return true;
	if (!twice || n > sizeof once)
		return false;
	char again[64] = "";
	const size_t m = decode(view{once, n}, again, sizeof again);
	return m == want_n && memcmp(again, want, m) == 0;
}

enum class kind : uint8_t { other, header, set, remove };

struct line {
	kind k;
	const char* next;  // after its '\n'
	view text;         // trimmed
	int key;           // which of the keys it sets or deletes, or -1
	bool immutable;
	bool localized;  // key[]: read before key itself
	view value;      // trimmed, as written
	const char* eq;  // after its '='
};

// What the brackets after a key say.
struct marks {
	bool immutable;
	bool removed;  // [$d]
	bool has_locale;
	view locale;
};

// A [$...]'s flags, from p to end, into m: true at a d, which ends the
// key's marks.
bool flags(const char* p, const char* end, marks& m)
{
	for (; p < end; ++p) {
		if (*p == 'i')
			m.immutable = true;
		if (*p == 'd') {
			m.removed = true;
			return true;
		}
	}
	return false;
}

// Takes key's bracketed marks off its end, last first, into m: false when
// they are ill-formed.
bool unmark(view& key, marks& m)
{
	for (;;) {
		size_t start = key.n;
		while (start > 0 && key.p[start - 1] != '[')
			--start;
		if (start == 0)
			return true;
		--start;
		const char* close =
			static_cast<const char*>(memchr(key.p + start, ']', key.n - start));
		if (!close)
			return false;
		const size_t end = static_cast<size_t>(close - key.p);
		if (end > start + 1 && key.p[start + 1] == '$') {
			key.n = start;
			if (flags(key.p + start + 2, key.p + end, m))
				return true;
		} else {
			if (m.has_locale)
				return false;
			m.has_locale = true;
			m.locale = view{key.p + start + 1, end - start - 1};
			key.n = start;
		}
	}
}

// The lines of a file in turn, with the group each is in.
class scanner {
public:
	scanner(const char* ini, size_t n, const char* group, const char* const* keys, size_t count)
	    : at_(ini), end_(ini + n), group_(group), keys_(keys), count_(count)
	{}

	bool next(line& l)
	{
		if (at_ >= end_)
			return false;
		const char* eol = static_cast<const char*>(memchr(at_, '\n', end_ - at_));
		const char* stop = eol ? eol : end_;
		l = line{kind::other, eol ? eol + 1 : end_,
			trim(view{at_, static_cast<size_t>(stop - at_)}), -1, false, false,
			view{nullptr, 0}, nullptr};
		at_ = l.next;
		if (l.text.n == 0 || l.text.p[0] == '#')
			return true;
		if (l.text.p[0] == '[')
			header(l);
		else if (ingroup_)
			entry(l);
		return true;
	}

	bool in_group() const { return ingroup_; }
	bool file_immutable() const { return fileimmutable_; }
	bool group_immutable() const { return groupimmutable_; }

private:
	void header(line& l)
	{
		const view t = l.text;
		groupimmutable_ = fileimmutable_;
		char name[64] = "";
		sink s{name, sizeof name, 0};
		bool immutable = false;
		size_t start = 1;
		size_t end = 0;
		do {
			const char* close =
				static_cast<const char*>(memchr(t.p + start, ']', t.n - start));
			// Ill-formed: the group goes on, its immutability does not.
			if (!close)
				return;
			end = static_cast<size_t>(close - t.p);
			if (end + 1 == t.n && start + 2 == end && t.p[start] == '$' &&
				t.p[start + 1] == 'i') {
				if (s.used == 0)
					fileimmutable_ = true;
				else
					immutable = true;
			} else {
				if (s.used > 0)
					s.put('\x1d');
				char part[64] = "";
				const size_t n =
					decode(view{t.p + start, end - start}, part, sizeof part);
				s.put(part, n < sizeof part ? n : sizeof part);
				if (n > sizeof part)
					s.used += n - sizeof part;
			}
			start = end + 2;
		} while (start <= t.n && t.p[end + 1] == '[');
		l.k = kind::header;
		groupimmutable_ = groupimmutable_ || immutable;
		ingroup_ = s.used <= sizeof name && s.used == strlen(group_) &&
			   memcmp(name, group_, s.used) == 0;
		l.immutable = groupimmutable_;
	}

	int which(view key, bool twice) const
	{
		for (size_t i = 0; i < count_; ++i)
			if (named(key, keys_[i], twice))
				return static_cast<int>(i);
		return -1;
	}

	void entry(line& l)
	{
		const char* eq = static_cast<const char*>(memchr(l.text.p, '=', l.text.n));
		view key = eq ? trim(view{l.text.p, static_cast<size_t>(eq - l.text.p)}) : l.text;
		if (key.n == 0)
			return;
		marks m{groupimmutable_, false, false, view{nullptr, 0}};
		if (!unmark(key, m))
			return;
		if (m.removed) {
			l.k = kind::remove;
			l.key = which(key, false);
			l.immutable = m.immutable;
			return;
		}
		// Another locale's value is another key.
		if (!eq || m.locale.n > 0)
			return;
		l.k = kind::set;
		l.key = which(key, true);
		l.immutable = m.immutable;
		l.localized = m.has_locale;
		l.eq = eq + 1;
		l.value = trim(view{eq + 1, static_cast<size_t>(l.text.p + l.text.n - (eq + 1))});
	}

	const char* at_;
	const char* end_;
	const char* group_;
	const char* const* keys_;
	size_t count_;
	bool ingroup_ = false;
	bool groupimmutable_ = false;
	bool fileimmutable_ = false;
};

// What one key reads as: KConfig keeps key[] and key apart and reads the
// first when it is there; an immutable one takes no later line.
struct slot {
	bool set;
	bool deleted;
	bool immutable;
	view value;
	void take(const line& l)
	{
		if (immutable)
			return;
		set = true;
		deleted = l.k == kind::remove;
		immutable = l.immutable;
		value = l.value;
	}
};

}  // namespace

bool kconfig_value(
	const char* ini, size_t n, const char* group, const char* key, char* out, size_t size)
{
	scanner scan(ini, n, group, &key, 1);
	slot plain{};
	slot local{};
	line l{};
	while (scan.next(l)) {
		if (l.key != 0)
			continue;
		(l.localized ? local : plain).take(l);
	}
	const slot& s = local.set ? local : plain;
	if (!s.set || s.deleted)
		return false;
	if (size > 0) {
		const size_t k = decode(s.value, out, size - 1);
		out[k < size - 1 ? k : size - 1] = '\0';
	}
	return true;
}

namespace {

// The file's own line ending: its first one's.
const char* line_ending(const char* ini, size_t n)
{
	const char* eol = static_cast<const char*>(memchr(ini, '\n', n));
	return eol && eol > ini && eol[-1] == '\r' ? "\r\n" : "\n";
}

bool ends_blank(const char* ini, size_t n)
{
	if (n == 0 || ini[n - 1] != '\n')
		return false;
	size_t i = n - 1;
	while (i > 0 && ini[i - 1] != '\n') {
		if (!space(ini[i - 1]))
			return false;
		--i;
	}
	return true;
}

}  // namespace

namespace {

constexpr size_t most_keys = 8;

// What the first pass finds: the lock, and where each key stands.
struct survey {
	kconfig_edit e;
	bool live[most_keys];
	bool local[most_keys];
	const char* after;  // the end of the group's last line
};

survey look(const char* ini, size_t n, const char* group, const char* const* keys, size_t count)
{
	survey v{{0, kconfig_lock::none, 0}, {}, {}, nullptr};
	scanner scan(ini, n, group, keys, count);
	line l{};
	while (scan.next(l)) {
		if (scan.file_immutable()) {
			v.e.locked = kconfig_lock::file;
			return v;
		}
		if (!scan.in_group())
			continue;
		if (l.k == kind::header && l.immutable) {
			v.e.locked = kconfig_lock::group;
			return v;
		}
		if (l.text.n > 0 && l.text.p[0] != '#')
			v.after = l.next;
		if (l.key < 0)
			continue;
		const size_t k = static_cast<size_t>(l.key);
		if (l.immutable) {
			v.e.locked = kconfig_lock::key;
			v.e.key = k;
			return v;
		}
		if (l.localized)
			v.local[k] = true;
		else
			v.live[k] = l.k == kind::set;
	}
	return v;
}

bool any_missing(const survey& v, size_t count)
{
	for (size_t k = 0; k < count; ++k)
		if (!v.live[k] && !v.local[k])
			return true;
	return false;
}

// The keys the group lacks, a line each.
void put_missing(sink& s, const survey& v, const char* const* keys, const char* const* values,
	size_t count, const char* eol)
{
	for (size_t k = 0; k < count; ++k) {
		if (v.live[k] || v.local[k])
			continue;
		s.put(keys[k]);
		s.put('=');
		s.put(values[k]);
		s.put(eol);
	}
}

// A new group's header after the file's last line, a blank line between.
void put_group(sink& s, const char* ini, size_t n, const char* group, const char* eol)
{
	if (n > 0 && ini[n - 1] != '\n')
		s.put(eol);
	if (n > 0 && !ends_blank(ini, n))
		s.put(eol);
	s.put("[");
	s.put(group);
	s.put("]");
	s.put(eol);
}

}  // namespace

kconfig_edit kconfig_locked(
	const char* ini, size_t n, const char* group, const char* const* keys, size_t count)
{
	if (count > most_keys)
		return kconfig_edit{0, kconfig_lock::none, 0};
	return look(ini, n, group, keys, count).e;
}

kconfig_edit kconfig_set(const char* ini, size_t n, const char* group, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size)
{
	if (count > most_keys)
		return kconfig_edit{0, kconfig_lock::none, 0};
	const survey v = look(ini, n, group, keys, count);
	kconfig_edit e = v.e;
	if (e.locked != kconfig_lock::none)
		return e;
	const char* after = v.after;
	const bool lacks = any_missing(v, count);
	const char* eol = line_ending(ini, n);
	sink s{out, size, 0};
	const char* copied = ini;
	scanner scan(ini, n, group, keys, count);
	line l{};
	while (scan.next(l)) {
		if (scan.in_group() && l.k == kind::set && l.key >= 0) {
			const char* from = l.value.n > 0 ? l.value.p : l.eq;
			s.put(copied, static_cast<size_t>(from - copied));
			s.put(values[l.key]);
			copied = from + l.value.n;
		}
		if (after && l.next == after) {
			s.put(copied, static_cast<size_t>(after - copied));
			copied = after;
			if (lacks && after[-1] != '\n')
				s.put(eol);
			put_missing(s, v, keys, values, count, eol);
		}
	}
	s.put(copied, static_cast<size_t>(ini + n - copied));
	if (!after) {
		put_group(s, ini, n, group, eol);
		put_missing(s, v, keys, values, count, eol);
	}
	e.n = s.used <= size ? s.used : 0;
	return e;
}

}  // namespace typra
