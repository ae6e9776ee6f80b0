#include "linux/targets/labwc/rcxml.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

constexpr size_t none = static_cast<size_t>(-1);
// labwc's files are a few levels deep; more than these is refused, not cut.
constexpr int maxdepth = 64;
constexpr int maxkeyboards = 16;
constexpr int maxvalues = 32;

const char* const valuenames[] = {"repeatRate", "repeatDelay"};
constexpr int nvaluenames = 2;

struct element {
	size_t tagbegin = none;
	size_t tagend = none;
	size_t endtag = none;  // where its end tag begins
	bool selfclosing = false;
	size_t firstchild = none;    // where its first child element begins
	size_t lastchildend = none;  // where its last child element ends
};

// A repeat value in the file: [begin, end) is its text, or, for an empty
// element (<repeatRate/>), the whole tag.
struct value {
	size_t begin;
	size_t end;
	int which;  // index into valuenames
	bool whole;
};

struct document {
	bool hasroot = false;
	bool labwc = false;  // the root is one labwc reads
	element root;
	element keyboards[maxkeyboards];
	int nkeyboards = 0;
	value values[maxvalues];
	int nvalues = 0;
};

char lower(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool named(const char* p, size_t len, const char* name)
{
	if (strlen(name) != len)
		return false;
	for (size_t i = 0; i < len; ++i)
		if (lower(p[i]) != lower(name[i]))
			return false;
	return true;
}

int valuenamed(const char* p, size_t len)
{
	for (int i = 0; i < nvaluenames; ++i)
		if (named(p, len, valuenames[i]))
			return i;
	return -1;
}

bool blank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool namechar(char c)
{
	return !blank(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '"' && c != '\'';
}

// How long the name at i is.
size_t namelength(const char* in, size_t n, size_t i)
{
	size_t j = i;
	while (j < n && namechar(in[j]))
		++j;
	return j - i;
}

bool at(const char* in, size_t n, size_t i, const char* s)
{
	const size_t k = strlen(s);
	return i + k <= n && memcmp(in + i, s, k) == 0;
}

// Just past the next needle from i, or none.
size_t past(const char* in, size_t n, size_t i, const char* needle)
{
	for (; i < n; ++i)
		if (at(in, n, i, needle))
			return i + strlen(needle);
	return none;
}

// Past a <!DOCTYPE ...> with its internal subset in brackets, or none.
size_t pastdeclaration(const char* in, size_t n, size_t i)
{
	int brackets = 0;
	for (; i < n; ++i) {
		if (in[i] == '[')
			++brackets;
		else if (in[i] == ']')
			--brackets;
		else if (in[i] == '>' && brackets <= 0)
			return i + 1;
	}
	return none;
}

class scanner {
public:
	scanner(const char* in, size_t n, document& d) : in_(in), n_(n), d_(d) {}
	rcxmlfault scan();

private:
	struct open {
		size_t name;
		size_t len;
		int keyboard;  // its index when it is a keyboard under the root, else -1
		int which;     // a repeat value's index when it is one in a keyboard, else -1
		size_t content;
	};
	// Past the markup at i_ (a comment, CDATA, a processing instruction, a
	// declaration or a tag), or none when it is malformed.
	size_t markup();
	bool endtag();
	bool starttag();
	bool attributes(size_t& i, bool& selfclosing, int keyboard);
	bool attribute(size_t& i, int keyboard);
	bool noted(size_t name, size_t len, int keyboard, size_t end, bool selfclosing);
	element* parent();
	void skipblanks(size_t& i) const
	{
		while (i < n_ && blank(in_[i]))
			++i;
	}
	bool addvalue(size_t begin, size_t end, int which, bool whole);
	void childended(size_t end);

	const char* in_;
	size_t n_;
	document& d_;
	open stack_[maxdepth] = {};
	int depth_ = 0;
	size_t i_ = 0;
};

bool scanner::addvalue(size_t begin, size_t end, int which, bool whole)
{
	if (d_.nvalues == maxvalues)
		return false;
	d_.values[d_.nvalues++] = value{begin, end, which, whole};
	return true;
}

// An element that ended at end, one level below depth_ (its parent's).
void scanner::childended(size_t end)
{
	element* up = parent();
	if (up)
		up->lastchildend = end;
}

bool scanner::endtag()
{
	const size_t name = i_ + 2;
	const size_t len = namelength(in_, n_, name);
	size_t j = name + len;
	skipblanks(j);
	if (depth_ == 0 || j >= n_ || in_[j] != '>')
		return false;
	const open& o = stack_[depth_ - 1];
	if (o.len != len || memcmp(in_ + o.name, in_ + name, len) != 0)
		return false;
	if (o.which >= 0 && !addvalue(o.content, i_, o.which, false))
		return false;
	if (o.keyboard >= 0)
		d_.keyboards[o.keyboard].endtag = i_;
	if (depth_ == 1)
		d_.root.endtag = i_;
	--depth_;
	i_ = j + 1;
	childended(i_);
	return true;
}

// One name="value" at i; a repeat value of a keyboard's is noted.
bool scanner::attribute(size_t& i, int keyboard)
{
	const size_t name = i;
	const size_t len = namelength(in_, n_, name);
	i += len;
	skipblanks(i);
	if (len == 0 || i >= n_ || in_[i] != '=')
		return false;
	++i;
	skipblanks(i);
	if (i >= n_ || (in_[i] != '"' && in_[i] != '\''))
		return false;
	const char quote = in_[i];
	const size_t begin = ++i;
	while (i < n_ && in_[i] != quote)
		++i;
	if (i >= n_)
		return false;
	const int which = keyboard >= 0 ? valuenamed(in_ + name, len) : -1;
	++i;
	return which < 0 || addvalue(begin, i - 1, which, false);
}

bool scanner::attributes(size_t& i, bool& selfclosing, int keyboard)
{
	for (;;) {
		skipblanks(i);
		if (i >= n_)
			return false;
		if (in_[i] == '>') {
			++i;
			return true;
		}
		if (at(in_, n_, i, "/>")) {
			selfclosing = true;
			i += 2;
			return true;
		}
		if (!attribute(i, keyboard))
			return false;
	}
}

element* scanner::parent()
{
	if (depth_ == 1)
		return &d_.root;
	if (depth_ == 2 && stack_[1].keyboard >= 0)
		return &d_.keyboards[stack_[1].keyboard];
	return nullptr;
}

// The root or a keyboard under it: its tag noted.
bool scanner::noted(size_t name, size_t len, int keyboard, size_t end, bool selfclosing)
{
	element* e = keyboard >= 0 ? &d_.keyboards[keyboard] : nullptr;
	if (depth_ == 0) {
		if (d_.hasroot)
			return false;
		d_.hasroot = true;
		d_.labwc = named(in_ + name, len, "labwc_config") ||
			   named(in_ + name, len, "openbox_config");
		e = &d_.root;
	}
	if (e) {
		e->tagbegin = i_;
		e->tagend = end;
		e->selfclosing = selfclosing;
	}
	return true;
}

bool scanner::starttag()
{
	const size_t name = i_ + 1;
	const size_t len = namelength(in_, n_, name);
	size_t j = name + len;
	if (len == 0)
		return false;
	int keyboard = -1;
	if (depth_ == 1 && named(in_ + name, len, "keyboard")) {
		if (d_.nkeyboards == maxkeyboards)
			return false;
		keyboard = d_.nkeyboards++;
	}
	bool selfclosing = false;
	if (!attributes(j, selfclosing, keyboard) || !noted(name, len, keyboard, j, selfclosing))
		return false;
	element* up = parent();
	if (up && up->firstchild == none)
		up->firstchild = i_;
	const int which = depth_ == 2 && stack_[1].keyboard >= 0 ? valuenamed(in_ + name, len) : -1;
	if (selfclosing) {
		if (which >= 0 && !addvalue(i_, j, which, true))
			return false;
		i_ = j;
		childended(j);
		return true;
	}
	if (depth_ == maxdepth)
		return false;
	stack_[depth_++] = open{name, len, keyboard, which, j};
	i_ = j;
	return true;
}

size_t scanner::markup()
{
	if (at(in_, n_, i_, "<!--"))
		return past(in_, n_, i_ + 4, "-->");
	if (at(in_, n_, i_, "<![CDATA["))
		return depth_ > 0 ? past(in_, n_, i_ + 9, "]]>") : none;
	if (at(in_, n_, i_, "<?"))
		return past(in_, n_, i_ + 2, "?>");
	if (at(in_, n_, i_, "<!"))
		return depth_ == 0 ? pastdeclaration(in_, n_, i_ + 2) : none;
	if (at(in_, n_, i_, "</"))
		return endtag() ? i_ : none;
	return starttag() ? i_ : none;
}

rcxmlfault scanner::scan()
{
	if (n_ >= 2 &&
		((static_cast<uint8_t>(in_[0]) == 0xff && static_cast<uint8_t>(in_[1]) == 0xfe) ||
			(static_cast<uint8_t>(in_[0]) == 0xfe &&
				static_cast<uint8_t>(in_[1]) == 0xff)))
		return rcxmlfault::encoding;
	if (memchr(in_, 0, n_))
		return rcxmlfault::encoding;
	// UTF-8's byte order mark.
	if (at(in_, n_, 0, "\xef\xbb\xbf"))
		i_ = 3;
	while (i_ < n_) {
		if (in_[i_] != '<') {
			if (depth_ == 0 && !blank(in_[i_]))
				return rcxmlfault::malformed;
			++i_;
			continue;
		}
		const size_t next = markup();
		if (next == none)
			return rcxmlfault::malformed;
		i_ = next;
	}
	return depth_ == 0 ? rcxmlfault::none : rcxmlfault::malformed;
}

// The output, built from pieces of the input and new text.
class builder {
public:
	builder(char* out, size_t size) : out_(out), size_(size) {}
	void add(const char* p, size_t n)
	{
		if (n > size_ - used_) {
			over_ = true;
			return;
		}
		memcpy(out_ + used_, p, n);
		used_ += n;
	}
	void add(const char* s) { add(s, strlen(s)); }
	void number(int v)
	{
		char digits[12];
		int k = 0;
		unsigned u = v < 0 ? 0 : static_cast<unsigned>(v);
		do {
			digits[k++] = static_cast<char>('0' + (u % 10));
			u /= 10;
		} while (u);
		while (k)
			add(&digits[--k], 1);
	}
	size_t used() const { return used_; }
	bool over() const { return over_; }

private:
	char* out_;
	size_t size_;
	size_t used_ = 0;
	bool over_ = false;
};

// The blanks that open the line at i (after its line ending), when only
// blanks come before i on that line; else empty.
void indentof(const char* in, size_t i, size_t& begin, size_t& len)
{
	size_t b = i;
	while (b > 0 && (in[b - 1] == ' ' || in[b - 1] == '\t'))
		--b;
	if (b > 0 && in[b - 1] != '\n') {
		begin = len = 0;
		return;
	}
	begin = b;
	len = i - b;
}

struct layout {
	const char* newline;
	const char* in;
	size_t outer;  // indent of the element inserted into: [outerbegin, +outer)
	size_t outerbegin;
	size_t inner;  // indent of its children
	size_t innerbegin;
	const char* unit;  // one more level when the file shows none
};

void line(builder& b, const layout& l, bool innerlevel, bool deeper)
{
	b.add(l.newline);
	if (innerlevel)
		b.add(l.in + l.innerbegin, l.inner);
	else
		b.add(l.in + l.outerbegin, l.outer);
	if (deeper)
		b.add(l.unit);
}

void valueelement(builder& b, int which, int rate, int delay)
{
	b.add("<");
	b.add(valuenames[which]);
	b.add(">");
	b.number(which == 0 ? rate : delay);
	b.add("</");
	b.add(valuenames[which]);
	b.add(">");
}

// One level of indent as the file shows it.
void level(builder& b, const layout& l)
{
	if (l.unit[0])
		b.add(l.unit);
	else if (l.inner > l.outer)
		b.add(l.in + l.innerbegin + l.outer, l.inner - l.outer);
	else
		b.add("  ");
}

// The layout of children added to e: its own indent, and its first
// child's, else its own one level deeper.
layout layoutof(const char* in, const element& e, const char* newline)
{
	layout l{newline, in, 0, 0, 0, 0, ""};
	indentof(in, e.tagbegin, l.outerbegin, l.outer);
	if (e.firstchild != none)
		indentof(in, e.firstchild, l.innerbegin, l.inner);
	if (e.firstchild == none) {
		l.innerbegin = l.outerbegin;
		l.inner = l.outer;
		l.unit = l.outer > 0 && in[l.outerbegin] == '\t' ? "\t" : "  ";
	}
	return l;
}

}  // namespace

namespace {

// The edit of one document: the input copied through, with what changes.
class editor {
public:
	editor(const char* in, size_t n, const document& d, int rate, int delay, builder& b)
	    : in_(in), n_(n), d_(d), rate_(rate), delay_(delay), b_(b)
	{
		newline_ = memmem(in, n, "\r\n", 2) ? "\r\n" : "\n";
		for (int i = 0; i < d.nvalues; ++i)
			held_[d.values[i].which] = true;
	}
	void run();

private:
	void upto(size_t at)
	{
		b_.add(in_ + from_, at - from_);
		from_ = at;
	}
	void add(const element& e, bool newkeyboard, const layout& l);
	void reopen(const element& e);
	void closeagain(const element& e, const layout& l);
	void minimal();

	const char* in_;
	size_t n_;
	const document& d_;
	int rate_;
	int delay_;
	builder& b_;
	const char* newline_;
	bool held_[nvaluenames] = {};
	size_t from_ = 0;
};

// <name .../> opened as <name ...>, for children.
void editor::reopen(const element& e)
{
	size_t close = e.tagend - 2;
	while (close > e.tagbegin && blank(in_[close - 1]))
		--close;
	upto(close);
	b_.add(">");
	from_ = e.tagend;
}

// The end tag an empty element now needs, or the line break before the one
// it has when all of it was on one line.
void editor::closeagain(const element& e, const layout& l)
{
	if (e.selfclosing) {
		line(b_, l, false, false);
		b_.add("</");
		const size_t name = e.tagbegin + 1;
		b_.add(in_ + name, namelength(in_, n_, name));
		b_.add(">");
	} else if (e.lastchildend == none && !memchr(in_ + e.tagend, '\n', e.endtag - e.tagend)) {
		line(b_, l, false, false);
	}
}

// The values no element holds, into e (a new keyboard in it when it is the
// root).
void editor::add(const element& e, bool newkeyboard, const layout& l)
{
	if (e.selfclosing)
		reopen(e);
	else
		upto(e.lastchildend != none ? e.lastchildend : e.tagend);
	if (newkeyboard) {
		line(b_, l, true, true);
		b_.add("<keyboard>");
	}
	for (int w = 0; w < nvaluenames; ++w) {
		if (held_[w])
			continue;
		line(b_, l, true, true);
		if (newkeyboard)
			level(b_, l);
		valueelement(b_, w, rate_, delay_);
	}
	if (newkeyboard) {
		line(b_, l, true, true);
		b_.add("</keyboard>");
	}
	closeagain(e, l);
}

// No root at all: a document of just the keyboard element.
void editor::minimal()
{
	if (n_ > 0 && in_[n_ - 1] != '\n')
		b_.add(newline_);
	b_.add("<labwc_config>");
	b_.add(newline_);
	b_.add("  <keyboard>");
	for (int w = 0; w < nvaluenames; ++w) {
		b_.add(newline_);
		b_.add("    ");
		valueelement(b_, w, rate_, delay_);
	}
	b_.add(newline_);
	b_.add("  </keyboard>");
	b_.add(newline_);
	b_.add("</labwc_config>");
	b_.add(newline_);
}

void editor::run()
{
	// What no element holds yet goes into the last keyboard, else a new one.
	const element* into = d_.nkeyboards > 0 ? &d_.keyboards[d_.nkeyboards - 1] : nullptr;
	const element& e = into ? *into : d_.root;
	const bool adding = d_.hasroot && (!held_[0] || !held_[1]);
	size_t insertat = none;
	if (adding)
		insertat = e.selfclosing || e.lastchildend == none ? e.tagend : e.lastchildend;
	const layout l = adding ? layoutof(in_, e, newline_) : layout{};
	for (int i = 0; i < d_.nvalues; ++i) {
		const value& v = d_.values[i];
		if (insertat != none && insertat <= v.begin) {
			add(e, !into, l);
			insertat = none;
		}
		upto(v.begin);
		if (v.whole)
			valueelement(b_, v.which, rate_, delay_);
		else
			b_.number(v.which == 0 ? rate_ : delay_);
		from_ = v.end;
	}
	if (insertat != none)
		add(e, !into, l);
	upto(n_);
	if (!d_.hasroot)
		minimal();
}

// labwc reads the text as a number, blanks around it allowed: -1 when it
// is none (or more than a million).
int valuenumber(const char* in, size_t p, size_t end)
{
	while (p < end && blank(in[p]))
		++p;
	while (end > p && blank(in[end - 1]))
		--end;
	long got = 0;
	for (size_t q = p; q < end; ++q) {
		if (in[q] < '0' || in[q] > '9' || got > 1000000)
			return -1;
		got = (got * 10) + (in[q] - '0');
	}
	return p < end && got <= 1000000 ? static_cast<int>(got) : -1;
}

// in scanned into d: a file labwc reads, or what keeps it from being one.
rcxmlfault scanned(const char* in, size_t n, document& d)
{
	scanner s(in, n, d);
	const rcxmlfault fault = s.scan();
	if (fault == rcxmlfault::none && d.hasroot && !d.labwc)
		return rcxmlfault::notlabwc;
	return fault;
}

}  // namespace

size_t rcxmlsetrepeat(
	const char* in, size_t n, int rate, int delay, char* out, size_t size, rcxmlfault& fault)
{
	document d;
	fault = scanned(in, n, d);
	if (fault != rcxmlfault::none)
		return 0;
	builder b(out, size);
	editor(in, n, d, rate, delay, b).run();
	if (b.over()) {
		fault = rcxmlfault::toolarge;
		return 0;
	}
	return b.used();
}

bool rcxmlread(const char* in, size_t n, rcxmlrepeat& r, rcxmlfault& fault)
{
	r = rcxmlrepeat{-1, -1};
	document d;
	fault = scanned(in, n, d);
	if (fault != rcxmlfault::none)
		return false;
	for (int i = 0; i < d.nvalues; ++i) {
		const value& v = d.values[i];
		const int number = v.whole ? -1 : valuenumber(in, v.begin, v.end);
		if (v.which == 0)
			r.rate = number;
		else
			r.delay = number;
	}
	return true;
}

}  // namespace typra
