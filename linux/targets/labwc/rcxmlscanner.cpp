/*
 * Parses an rc.xml strictly, without building a tree, and records where the root, the last
 * keyboard and the key repeat values lie in it. rcxml_scan clears the results and runs a scanner,
 * whose scan() settles the encoding, checks the characters, then hands markup to markup() and text
 * inside an element to char_data(). These steps share the position i_, the stack of open elements
 * and the list of namespace bindings. Names and values are kept as offsets into the input, not as
 * copies. The first failure fills the error and ends the scan.
 */
#include "linux/targets/labwc/rcxmlscanner.h"

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "linux/targets/labwc/rcxml.h"
#include "linux/targets/labwc/rcxmltext.h"

namespace typra {

// An index into this array is the "which" of a value and the slot in rcxml_doc's held and read;
// rcxml_read takes the rate from 0 and the delay from 1, so a new order here would swap them.
const char* const rcxml_value_names[] = {"repeatRate", "repeatDelay"};

namespace {

// labwc's files are a few levels deep, with a few attributes a tag; past
// these a file is refused, not cut.
constexpr int max_depth = 64;
constexpr int max_attributes = 64;
// Counts the declarations in scope at one time, not those in the whole file: an element's own are
// dropped when it ends.
constexpr int max_bindings = 64;

// The two names namespaces reserve (Namespaces in XML 1.0, section 3).
const char* const xmlns = "http://www.w3.org/XML/1998/namespace";
const char* const xmlns_ns = "http://www.w3.org/2000/xmlns/";

struct span {
	size_t at = 0;
	size_t len = 0;
};

// A name as namespaces read it: prefix (may be empty) and local part.
struct qname {
	span whole;
	span prefix;
	span local;
};

struct binding {
	span prefix;  // empty for the default namespace
	span uri;
};

struct attribute {
	qname name;
	size_t value;
	size_t value_end;
};

// Given by start_tag() from depth and name: keyboard only directly under the root, value only
// directly in such a keyboard. A repeatRate anywhere else stays other and is not reported.
enum class role : uint8_t { other, root, keyboard, value };

struct open {
	span name;
	role r;
	int which;  // a value's index into rcxml_value_names
	size_t content;
	int bindings;  // how many were in scope before its own
	int number;    // a value's last non-blank text, as labwc reads it
	size_t run;    // where the text it is in began, or rcxml_none
};

char lower(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares ASCII letters without regard to case, so REPEATRATE matches repeatRate. Tag matching
// must use same() instead, since XML names differ by case.
bool named(const char* p, const span& s, const char* name)
{
	if (strlen(name) != s.len)
		return false;
	for (size_t i = 0; i < s.len; ++i)
		if (lower(p[s.at + i]) != lower(name[i]))
			return false;
	return true;
}

bool same(const char* in, const span& a, const span& b)
{
	return a.len == b.len && memcmp(in + a.at, in + b.at, a.len) == 0;
}

bool same_string(const char* in, const span& a, const char* s)
{
	return a.len == strlen(s) && memcmp(in + a.at, s, a.len) == 0;
}

int value_named(const char* in, const span& s)
{
	for (int i = 0; i < rcxml_n_values; ++i)
		if (named(in, s, rcxml_value_names[i]))
			return i;
	return -1;
}

bool alnum(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A namespace name of the plain form rc.xml's have (http://openbox.org/3.4/rc):
// libxml2 refuses names that are no URI, and typra checks no others.
bool plain_uri(const char* in, const span& u)
{
	const char* p = in + u.at;
	const char* end = p + u.len;
	if (u.len > 8 && memcmp(p, "https://", 8) == 0)
		p += 8;
	else if (u.len > 7 && memcmp(p, "http://", 7) == 0)
		p += 7;
	else
		return false;
	const char* host = p;
	while (p < end && (alnum(*p) || *p == '.' || *p == '-'))
		++p;
	if (p == host)
		return false;
	for (; p < end; ++p)
		if (!alnum(*p) && !strchr("._~/-", *p))
			return false;
	return host[0] != '/';
}

// Near the end of the input this is false instead of reading past it, so callers can test for a
// marker without checking the length first.
bool at(const char* in, size_t n, size_t i, const char* s)
{
	const size_t k = strlen(s);
	return i + k <= n && memcmp(in + i, s, k) == 0;
}

// What atoi() makes of a text, as its characters (references read) come.
class number {
public:
	void add(uint32_t c)
	{
		// Blankness is tracked apart from the number and goes on after the digits end, with XML's
		// four blanks only. A form feed is thus skipped as leading space below but can't be meant
		// by a blank text.
		if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
			blank_ = false;
		if (done_)
			return;
		if (!started_) {
			// Leading space as isspace() has it in the C locale, which adds vertical tab and form
			// feed to XML's blanks.
			if (c == ' ' || (c >= '\t' && c <= '\r'))
				return;
			started_ = true;
			if (c == '-' || c == '+') {
				negative_ = c == '-';
				return;
			}
		}
		// The first character that is no digit ends the number for good: "25ms" gives 25, "abc"
		// gives 0, and "- 5" gives 0 as no space may follow the sign.
		if (c < '0' || c > '9') {
			done_ = true;
			return;
		}
		// strtol's saturation, then atoi's cast to int.
		if (v_ > (static_cast<unsigned long long>(LONG_MAX) - (c - '0')) / 10)
			over_ = true;
		else
			v_ = (v_ * 10) + (c - '0');
	}
	bool blank() const { return blank_; }
	int value() const
	{
		long l = 0;
		if (over_)
			l = negative_ ? LONG_MIN : LONG_MAX;
		else
			l = negative_ ? -static_cast<long>(v_) : static_cast<long>(v_);
		// Where long has 64 bits and int 32, the cast keeps the low half: 4294967297 becomes 1,
		// and a number past LONG_MAX becomes -1.
		return static_cast<int>(l);
	}

private:
	unsigned long long v_ = 0;
	bool blank_ = true;
	bool started_ = false;
	bool negative_ = false;
	bool done_ = false;
	bool over_ = false;
};

class scanner {
public:
	scanner(const char* in, size_t n, rcxml_doc& d, rcxml_sink* sink, rcxml_error& e)
	    : in_(in), n_(n), d_(d), sink_(sink), e_(e)
	{}
	bool scan();

private:
	bool fail(rcxml_fault f, const char* why, size_t where);
	bool fail(const char* why) { return fail(rcxml_fault::malformed, why, i_); }
	bool declaration();
	bool decl_value(size_t& i, span& v) const;
	bool decl_check(int k, const span& v);
	bool characters();
	bool top();
	bool content();
	bool markup();
	size_t ncname(size_t i) const;
	bool name(size_t& i, qname& q);
	bool comment();
	bool instruction();
	bool cdata();
	bool reference(size_t& i);
	bool char_data();
	bool start_tag();
	bool attributes(size_t& i, bool& self_closing);
	bool attribute_value(size_t& i, attribute& a);
	bool declare(int& count);
	bool bound(const qname& q, span& uri) const;
	bool check_attributes();
	bool noted(const qname& q, size_t end, bool self_closing, role r);
	void keyboard_values();
	bool end_tag();
	rcxml_element* parent();
	void child_ended(size_t end);
	void end_run();
	int number_of(size_t begin, size_t end, bool& blank) const;
	void told(const rcxml_value& v);
	void skip_blanks(size_t& i) const
	{
		while (i < n_ && rcxml_blank(in_[i]))
			++i;
	}

	const char* in_;
	size_t n_;
	rcxml_doc& d_;
	rcxml_sink* sink_;
	rcxml_error& e_;
	rcxml_encoding enc_ = rcxml_encoding::utf8;
	size_t i_ = 0;
	// Entries below depth_ are the open elements, the root at 0. Code that looks at depth_ - 1
	// must know that depth_ is above 0.
	open stack_[max_depth] = {};
	int depth_ = 0;
	// Used as a stack beside stack_: declare() pushes, and the end of an element cuts nbindings_
	// back to what it was before its tag.
	binding bindings_[max_bindings] = {};
	int nbindings_ = 0;
	attribute attrs_[max_attributes] = {};
	int nattrs_ = 0;
};

bool scanner::fail(rcxml_fault f, const char* why, size_t where)
{
	unsigned line = 1;
	for (size_t k = 0; k < where && k < n_; ++k)
		if (in_[k] == '\n')
			++line;
	e_ = rcxml_error{f, why, line};
	return false;
}

// <?xml version="1.0" encoding="..." standalone="..."?> at the start.
bool scanner::declaration()
{
	// The blank after "<?xml" matters: "<?xml-stylesheet" is an ordinary instruction and is left
	// for markup(). With no declaration i_ doesn't move and enc_ stays UTF-8.
	if (!at(in_, n_, i_, "<?xml") || i_ + 5 >= n_ || !rcxml_blank(in_[i_ + 5]))
		return true;
	size_t i = i_ + 5;
	const char* const keys[] = {"version", "encoding", "standalone"};
	int next = 0;
	for (;;) {
		const size_t before = i;
		skip_blanks(i);
		if (at(in_, n_, i, "?>")) {
			i_ = i + 2;
			return next > 0 ? true : fail("an XML declaration without its version");
		}
		// The search starts at the next name allowed, which enforces the order. After version,
		// next is 1: standalone is found at 2 with encoding skipped, while a second version runs
		// to 3 and fails.
		int k = next;
		while (k < 3 && !at(in_, n_, i, keys[k]))
			++k;
		if (k == 3 || i == before || (k == 0 && next != 0) || (k > 0 && next == 0))
			return fail("a malformed XML declaration");
		i += strlen(keys[k]);
		span v{};
		if (!decl_value(i, v))
			return fail("a malformed XML declaration");
		if (!decl_check(k, v))
			return false;
		next = k + 1;
	}
}

// = and a quoted value after a declaration's name, from i on: false when
// there are none.
bool scanner::decl_value(size_t& i, span& v) const
{
	skip_blanks(i);
	if (i >= n_ || in_[i] != '=')
		return false;
	++i;
	skip_blanks(i);
	if (i >= n_ || (in_[i] != '"' && in_[i] != '\''))
		return false;
	const char quote = in_[i++];
	const size_t begin = i;
	// Stopping at '?' and '>' keeps a value with no closing quote from running on into the
	// document.
	while (i < n_ && in_[i] != quote && in_[i] != '?' && in_[i] != '>')
		++i;
	if (i >= n_ || in_[i] != quote)
		return false;
	v = span{begin, i - begin};
	++i;
	return true;
}

// The value of the declaration's k-th name (version, encoding, standalone)
// as XML allows it.
bool scanner::decl_check(int k, const span& v)
{
	if (k == 0 && !same_string(in_, v, "1.0"))
		return fail("an XML version other than 1.0");
	// A match also sets enc_, which characters() and ncname() decode with, so the declaration has
	// to be read before either of them runs.
	if (k == 1 && !rcxml_encoding_named(in_ + v.at, v.len, enc_))
		return fail(rcxml_fault::encoding, "an encoding typra doesn't check", v.at);
	if (k == 2 && !same_string(in_, v, "yes") && !same_string(in_, v, "no"))
		return fail("standalone other than yes or no");
	return true;
}

// Every character one of the encoding's and one XML allows.
bool scanner::characters()
{
	for (size_t i = 0; i < n_;) {
		uint32_t c = 0;
		const size_t len = rcxml_char(in_, n_, i, enc_, c);
		if (len == 0)
			return fail(rcxml_fault::malformed,
				enc_ == rcxml_encoding::utf8 ? "bytes that are not UTF-8"
							     : "a byte its encoding doesn't have",
				i);
		if (!rcxml_is_char(c))
			return fail(rcxml_fault::malformed, "a character XML doesn't allow", i);
		i += len;
	}
	return true;
}

// The length in bytes of the name without colons at i, or 0 when none starts there. A colon is no
// name character here, which is what lets name() split at it.
size_t scanner::ncname(size_t i) const
{
	const size_t first = i;
	while (i < n_) {
		uint32_t c = 0;
		const size_t len = rcxml_char(in_, n_, i, enc_, c);
		if (len == 0 || (i == first ? !rcxml_name_start(c) : !rcxml_name_char(c)))
			break;
		i += len;
	}
	return i - first;
}

// Splits at the single colon allowed. For "ns:rate" at 10, whole is 10 with length 7, prefix 10
// with length 2 and local 13 with length 4. Without a colon the prefix stays empty; ":a", "a:" and
// "a:b:c" are refused. On success i is just past the name.
bool scanner::name(size_t& i, qname& q)
{
	q = qname{};
	q.whole.at = i;
	size_t len = ncname(i);
	const bool colon = i + len < n_ && in_[i + len] == ':';
	if (len == 0 && !colon)
		return fail(rcxml_fault::malformed, "a name that is not one", i);
	q.local = span{i, len};
	i += len;
	if (colon) {
		q.prefix = q.local;
		++i;
		len = ncname(i);
		q.local = span{i, len};
		i += len;
		if (q.prefix.len == 0 || len == 0 || (i < n_ && in_[i] == ':'))
			return fail(rcxml_fault::malformed, "a name that namespaces can't split",
				q.whole.at);
	}
	q.whole.len = i - q.whole.at;
	return true;
}

bool scanner::comment()
{
	// Starts past the four characters of "<!--", so that its own dashes can't close it. Two dashes
	// must be followed by '>' at once, so a comment ending in "--->" is refused.
	for (size_t i = i_ + 4; i + 1 < n_; ++i) {
		if (in_[i] != '-' || in_[i + 1] != '-')
			continue;
		if (i + 2 < n_ && in_[i + 2] == '>') {
			i_ = i + 3;
			return true;
		}
		return fail(rcxml_fault::malformed, "\"--\" inside a comment", i);
	}
	return fail("a comment that doesn't end");
}

bool scanner::instruction()
{
	size_t i = i_ + 2;
	const size_t len = ncname(i);
	const span target{i, len};
	if (len == 0 || (i + len < n_ && in_[i + len] == ':'))
		return fail("a processing instruction without a proper name");
	// The target xml is reserved in any case. A real declaration was already passed by
	// declaration(), so one met here comes too late, even after just a blank line.
	if (named(in_, target, "xml"))
		return fail("an XML declaration that is not at the start");
	i += len;
	if (!at(in_, n_, i, "?>") && (i >= n_ || !rcxml_blank(in_[i])))
		return fail("a processing instruction without a proper name");
	for (; i + 1 < n_; ++i) {
		if (in_[i] == '?' && in_[i + 1] == '>') {
			i_ = i + 2;
			return true;
		}
	}
	return fail("a processing instruction that doesn't end");
}

bool scanner::cdata()
{
	// markup() calls this only inside an element, so the index is valid. The root, a keyboard and
	// a value element all refuse CDATA; an element labwc's repeat values don't come from may hold
	// it.
	const role r = stack_[depth_ - 1].r;
	// labwc's walk stops at a CDATA node (it has no name): what follows it
	// would go unread.
	if (r != role::other)
		return fail(rcxml_fault::unsure, "a CDATA section where labwc stops reading", i_);
	for (size_t i = i_ + 9; i + 2 < n_; ++i) {
		if (at(in_, n_, i, "]]>")) {
			i_ = i + 3;
			return true;
		}
	}
	return fail("a CDATA section that doesn't end");
}

bool scanner::reference(size_t& i)
{
	uint32_t c = 0;
	const size_t len = rcxml_reference(in_, n_, i, c);
	if (len > 0) {
		i += len;
		return true;
	}
	// The reference is already known to be bad; this only picks the message. "&nbsp;" has the
	// shape of an entity, while "& " or "&#0;" doesn't count as one.
	const size_t j = i + 1;
	if (j < n_ && in_[j] != '#' && ncname(j) > 0 && j + ncname(j) < n_ &&
		in_[j + ncname(j)] == ';')
		return fail(rcxml_fault::malformed, "an entity XML doesn't define", i);
	return fail(rcxml_fault::malformed, "an '&' that starts no reference", i);
}

// Text up to the next markup.
bool scanner::char_data()
{
	// Only a value element keeps the start of its text. A run already begun is left alone, and a
	// reference doesn't split it: "2&#53;" is one run that reads as 25.
	open& o = stack_[depth_ - 1];
	if (o.r == role::value && o.run == rcxml_none)
		o.run = i_;
	while (i_ < n_ && in_[i_] != '<') {
		if (in_[i_] == '&') {
			if (!reference(i_))
				return false;
			continue;
		}
		if (at(in_, n_, i_, "]]>"))
			return fail("\"]]>\" in text");
		++i_;
	}
	return true;
}

int scanner::number_of(size_t begin, size_t end, bool& blank) const
{
	number v;
	for (size_t i = begin; i < end;) {
		uint32_t c = static_cast<uint8_t>(in_[i]);
		if (in_[i] == '&') {
			// The step is the reference's length, so this loop relies on reference() having
			// accepted each '&' in the range. A length of 0 would keep it from advancing.
			i += rcxml_reference(in_, n_, i, c);
		} else {
			// Attribute values have their line breaks and tabs as spaces;
			// to atoi() and a blank test both are the same.
			++i;
		}
		v.add(c);
	}
	blank = v.blank();
	return v.value();
}

// The text a value element is in ends: labwc reads it when it is not
// blank.
void scanner::end_run()
{
	// Called before a comment, instruction, start tag or end tag is read, while i_ still marks the
	// end of the text. In "25<!-- x -->30" the runs are 25 and 30, and the last one wins; a blank
	// run after a comment leaves the number as it was.
	if (depth_ == 0)
		return;
	open& o = stack_[depth_ - 1];
	if (o.r != role::value || o.run == rcxml_none)
		return;
	bool blank = true;
	const int v = number_of(o.run, i_, blank);
	if (!blank)
		o.number = v;
	o.run = rcxml_none;
}

void scanner::told(const rcxml_value& v)
{
	// A value without a number is held but doesn't replace one read earlier: after
	// <repeatRate>25</repeatRate><repeatRate/> held is true and read is still 25. Otherwise the
	// last number in the file wins.
	d_.held[v.which] = true;
	if (v.number != rcxml_unset)
		d_.read[v.which] = v.number;
	if (sink_)
		sink_->value(v);
}

// The record of the element that encloses the current position, or null when it is neither the
// root nor a keyboard under it. It goes by depth_, so callers need the current element not yet
// pushed or already popped.
rcxml_element* scanner::parent()
{
	if (depth_ == 1)
		return &d_.root;
	if (depth_ == 2 && stack_[1].r == role::keyboard)
		return &d_.keyboard;
	return nullptr;
}

void scanner::child_ended(size_t end)
{
	rcxml_element* up = parent();
	if (up)
		up->last_child_end = end;
}

bool scanner::attribute_value(size_t& i, attribute& a)
{
	if (i >= n_ || (in_[i] != '"' && in_[i] != '\''))
		return fail(rcxml_fault::malformed, "an attribute without a quoted value", i);
	const char quote = in_[i++];
	a.value = i;
	while (i < n_ && in_[i] != quote) {
		if (in_[i] == '<')
			return fail(rcxml_fault::malformed, "a '<' in an attribute's value", i);
		if (in_[i] == '&') {
			if (!reference(i))
				return false;
			continue;
		}
		++i;
	}
	if (i >= n_)
		return fail("an attribute's value that doesn't end");
	// value_end is the closing quote's own offset, so an empty value has value equal to value_end,
	// and i moves past the quote.
	a.value_end = i++;
	return true;
}

bool scanner::attributes(size_t& i, bool& self_closing)
{
	nattrs_ = 0;
	for (;;) {
		const size_t before = i;
		skip_blanks(i);
		if (i >= n_)
			return fail("a tag that doesn't end");
		if (in_[i] == '>') {
			++i;
			return true;
		}
		if (at(in_, n_, i, "/>")) {
			self_closing = true;
			i += 2;
			return true;
		}
		// Two attributes need a blank between them, as must the tag's name and the first one; the
		// tests for '>' and "/>" come before this since they need none.
		if (i == before)
			return fail(rcxml_fault::malformed,
				"attributes without a blank between them", i);
		if (nattrs_ == max_attributes)
			return fail(rcxml_fault::too_large, "a tag with too many attributes", i);
		attribute& a = attrs_[nattrs_];
		if (!name(i, a.name))
			return false;
		skip_blanks(i);
		if (i >= n_ || in_[i] != '=')
			return fail(rcxml_fault::malformed, "an attribute without a value", i);
		++i;
		skip_blanks(i);
		if (!attribute_value(i, a))
			return false;
		for (int k = 0; k < nattrs_; ++k)
			if (same(in_, attrs_[k].name.whole, a.name.whole))
				return fail(rcxml_fault::malformed, "an attribute given twice",
					a.name.whole.at);
		// Counted only once complete, so the loop above compares it with the earlier attributes
		// and not with itself.
		++nattrs_;
	}
}

// The tag's xmlns and xmlns:p attributes into scope.
bool scanner::declare(int& count)
{
	count = 0;
	for (int k = 0; k < nattrs_; ++k) {
		const attribute& a = attrs_[k];
		const bool is_default =
			a.name.prefix.len == 0 && same_string(in_, a.name.local, "xmlns");
		if (!is_default && !same_string(in_, a.name.prefix, "xmlns"))
			continue;
		const span uri{a.value, a.value_end - a.value};
		const span prefix = is_default ? span{} : a.name.local;
		const bool xml = same_string(in_, prefix, "xml");
		// An empty name is let through only for the default namespace, where xmlns="" takes it out
		// of scope. The xml prefix skips the form check because the next test demands its one
		// exact name.
		if ((!is_default || uri.len != 0) && !plain_uri(in_, uri) && !xml)
			return fail(rcxml_fault::unsure, "a namespace name typra doesn't check",
				a.value);
		// The comparison of xml with the name works both ways: the prefix xml must have its
		// reserved name, and no other prefix, nor the default, may take it.
		if (same_string(in_, prefix, "xmlns") || same_string(in_, uri, xmlns_ns) ||
			xml != same_string(in_, uri, xmlns) || (!is_default && uri.len == 0))
			return fail(rcxml_fault::malformed, "a namespace declaration XML forbids",
				a.name.whole.at);
		if (nbindings_ == max_bindings)
			return fail(
				rcxml_fault::too_large, "too many namespace declarations", a.value);
		bindings_[nbindings_++] = binding{prefix, uri};
		++count;
	}
	return true;
}

// The namespace a prefixed name is in: false when its prefix is not
// declared.
bool scanner::bound(const qname& q, span& uri) const
{
	// The prefix xml is bound without a declaration, and uri is then left as the caller passed it.
	if (same_string(in_, q.prefix, "xml"))
		return true;
	// From the newest binding back, so a prefix declared again on an inner element hides the outer
	// one until that element ends.
	for (int k = nbindings_ - 1; k >= 0; --k) {
		if (bindings_[k].prefix.len > 0 && same(in_, bindings_[k].prefix, q.prefix)) {
			uri = bindings_[k].uri;
			return true;
		}
	}
	return false;
}

// Prefixes declared, and no two attributes one name in one namespace.
bool scanner::check_attributes()
{
	span uris[max_attributes] = {};
	for (int k = 0; k < nattrs_; ++k) {
		const qname& q = attrs_[k].name;
		if (q.prefix.len == 0 || same_string(in_, q.prefix, "xmlns"))
			continue;
		if (!bound(q, uris[k]))
			return fail(rcxml_fault::malformed,
				"an attribute's prefix that is not declared", q.whole.at);
		// Catches what the comparison of whole names in attributes() can't: with p and q bound to
		// one namespace, p:rate and q:rate are the same attribute.
		for (int j = 0; j < k; ++j)
			if (attrs_[j].name.prefix.len > 0 &&
				same(in_, attrs_[j].name.local, q.local) &&
				same(in_, uris[j], uris[k]))
				return fail(rcxml_fault::malformed,
					"an attribute given twice in one namespace", q.whole.at);
	}
	return true;
}

// The root or a keyboard under it: its tag noted.
bool scanner::noted(const qname& q, size_t end, bool self_closing, role r)
{
	rcxml_element* e = nullptr;
	if (depth_ == 0) {
		if (d_.has_root)
			return fail(rcxml_fault::malformed, "a second root element", i_);
		d_.has_root = true;
		// Only the local name counts, without regard to case, so a prefix on the root makes no
		// difference.
		if (!named(in_, q.local, "labwc_config") && !named(in_, q.local, "openbox_config"))
			return fail(rcxml_fault::not_labwc, "its root", i_);
		e = &d_.root;
	} else if (named(in_, q.local, "labwc_config") || named(in_, q.local, "openbox_config")) {
		// labwc reads a keyboard under any element of these names.
		return fail(rcxml_fault::unsure, "a labwc_config inside the root", i_);
	} else if (r == role::keyboard) {
		++d_.n_keyboards;
		// A later keyboard starts from a clean record, so no offset of the one before remains in
		// it. n_keyboards tells the caller that there were several.
		d_.keyboard = rcxml_element{};
		e = &d_.keyboard;
	}
	if (e) {
		e->tag_begin = i_;
		e->tag_end = end;
		e->self_closing = self_closing;
	}
	return true;
}

// A keyboard's repeat attributes, in their order.
void scanner::keyboard_values()
{
	for (int k = 0; k < nattrs_; ++k) {
		const attribute& a = attrs_[k];
		const int which = value_named(in_, a.name.local);
		// Namespace declarations are no values, even when the declared prefix is itself
		// repeatRate, as in xmlns:repeatRate.
		if (which < 0 || same_string(in_, a.name.prefix, "xmlns") ||
			(a.name.prefix.len == 0 && same_string(in_, a.name.local, "xmlns")))
			continue;
		bool blank = true;
		const int v = number_of(a.value, a.value_end, blank);
		told(rcxml_value{a.value, a.value_end, which, rcxml_place::attribute,
			blank ? rcxml_unset : v, 0, 0});
	}
}

bool scanner::start_tag()
{
	// A child's tag ends the text of the element around it, so this must run before the child is
	// pushed.
	end_run();
	size_t j = i_ + 1;
	qname q;
	if (!name(j, q))
		return false;
	bool self_closing = false;
	int declared = 0;
	// Declarations come first because a prefix may be used on the very tag that declares it, by
	// its attributes and by its own name.
	if (!attributes(j, self_closing) || !declare(declared) || !check_attributes())
		return false;
	span uri;
	if (q.prefix.len > 0 && (same_string(in_, q.prefix, "xmlns") || !bound(q, uri)))
		return fail(rcxml_fault::malformed, "an element's prefix that is not declared", i_);
	role r = role::other;
	int which = -1;
	if (depth_ == 0)
		r = role::root;
	else if (depth_ == 1 && named(in_, q.local, "keyboard"))
		r = role::keyboard;
	else if (depth_ == 2 && stack_[1].r == role::keyboard)
		which = value_named(in_, q.local);
	if (which >= 0)
		r = role::value;
	if (!noted(q, j, self_closing, r))
		return false;
	// Told before the children are reached, so a repeatRate element in the keyboard overrides the
	// attribute: repeatRate="25" followed by an element with 30 reads as 30.
	if (r == role::keyboard)
		keyboard_values();
	rcxml_element* up = parent();
	if (up && up->first_child == rcxml_none)
		up->first_child = i_;
	// An empty element is never pushed, so its bindings are dropped here, and it is still accepted
	// when max_depth elements are open.
	if (self_closing) {
		nbindings_ -= declared;
		if (r == role::value)
			told(rcxml_value{i_, j, which, rcxml_place::empty, rcxml_unset, q.whole.at,
				q.whole.len});
		i_ = j;
		child_ended(j);
		return true;
	}
	if (depth_ == max_depth)
		return fail(rcxml_fault::too_large, "elements nested deeper than typra reads", i_);
	stack_[depth_++] =
		open{q.whole, r, which, j, nbindings_ - declared, rcxml_unset, rcxml_none};
	i_ = j;
	return true;
}

bool scanner::end_tag()
{
	// Must come before o.number is used below, as the last text before the end tag is only read
	// here.
	end_run();
	size_t j = i_ + 2;
	qname q;
	if (!name(j, q))
		return false;
	skip_blanks(j);
	if (j >= n_ || in_[j] != '>')
		return fail("an end tag that doesn't end");
	const open& o = stack_[depth_ - 1];
	// Prefix included and case kept: <Keyboard> can't be closed by </keyboard>, though either is
	// taken for a keyboard.
	if (!same(in_, o.name, q.whole))
		return fail("an end tag that doesn't match its start tag");
	if (o.r == role::value)
		told(rcxml_value{o.content, i_, o.which, rcxml_place::text, o.number, o.name.at,
			o.name.len});
	if (o.r == role::keyboard)
		d_.keyboard.end_tag = i_;
	if (o.r == role::root)
		d_.root.end_tag = i_;
	nbindings_ = o.bindings;
	// Popped before child_ended(), which would otherwise take the element itself for its parent.
	--depth_;
	i_ = j + 1;
	child_ended(i_);
	return true;
}

bool scanner::markup()
{
	// The longer markers are tested before the bare "<!", which would match them too. Outside the
	// root a CDATA section falls through to that one and is malformed.
	if (at(in_, n_, i_, "<!--")) {
		end_run();
		return comment();
	}
	if (at(in_, n_, i_, "<?")) {
		end_run();
		return instruction();
	}
	if (depth_ > 0 && at(in_, n_, i_, "<![CDATA["))
		return cdata();
	if (at(in_, n_, i_, "<!DOCTYPE"))
		return fail(rcxml_fault::unsure, "a DOCTYPE, which typra doesn't read", i_);
	if (at(in_, n_, i_, "<!"))
		return fail("markup that is not XML's");
	if (at(in_, n_, i_, "</"))
		return depth_ > 0 ? end_tag() : fail("an end tag without its start");
	if (depth_ == 0 && d_.has_root)
		return fail("a second root element");
	return start_tag();
}

bool scanner::scan()
{
	const auto* u = reinterpret_cast<const uint8_t*>(in_);
	// UTF-16 is refused first, by its mark or by the NUL bytes that ASCII characters have in it,
	// so that the byte comparisons from here on are meaningful.
	if (n_ >= 2 && ((u[0] == 0xff && u[1] == 0xfe) || (u[0] == 0xfe && u[1] == 0xff)))
		return fail(rcxml_fault::encoding, "UTF-16", 0);
	if (memchr(in_, 0, n_))
		return fail(rcxml_fault::encoding, "a NUL byte (UTF-16?)",
			static_cast<size_t>(static_cast<const char*>(memchr(in_, 0, n_)) - in_));
	const bool bom = at(in_, n_, 0, "\xef\xbb\xbf");
	if (bom)
		i_ = 3;
	if (!declaration())
		return false;
	if (bom && enc_ != rcxml_encoding::utf8)
		return fail(rcxml_fault::encoding, "UTF-8's mark and another encoding", 0);
	if (!characters())
		return false;
	while (i_ < n_) {
		if (in_[i_] == '<') {
			if (!markup())
				return false;
		} else if (depth_ == 0) {
			if (!rcxml_blank(in_[i_]))
				return fail("text outside the root element");
			++i_;
		} else if (!char_data()) {
			return false;
		}
	}
	// Input that holds no element at all passes this too, with has_root false, so a caller that
	// needs a root has to look at it.
	if (depth_ > 0)
		return fail(rcxml_fault::malformed, "an element that doesn't end",
			stack_[depth_ - 1].name.at);
	return true;
}

}  // namespace

bool rcxml_scan(const char* in, size_t n, rcxml_doc& d, rcxml_sink* sink, rcxml_error& e)
{
	d = rcxml_doc{};
	e = rcxml_error{rcxml_fault::none, "", 0};
	return scanner(in, n, d, sink, e).scan();
}

}  // namespace typra
