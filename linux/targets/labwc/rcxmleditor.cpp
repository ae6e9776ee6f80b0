#include <stddef.h>
#include <string.h>

#include "linux/targets/labwc/rcxml.h"
#include "linux/targets/labwc/rcxmlbuilder.h"
#include "linux/targets/labwc/rcxmlscanner.h"
#include "linux/targets/labwc/rcxmltext.h"

namespace typra {

namespace {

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

void line(rcxmlbuilder& b, const layout& l, bool innerlevel, bool deeper)
{
	b.add(l.newline);
	if (innerlevel)
		b.add(l.in + l.innerbegin, l.inner);
	else
		b.add(l.in + l.outerbegin, l.outer);
	if (deeper)
		b.add(l.unit);
}

// One level of indent as the file shows it.
void level(rcxmlbuilder& b, const layout& l)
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
layout layoutof(const char* in, const rcxmlelement& e, const char* newline)
{
	layout l{newline, in, 0, 0, 0, 0, ""};
	indentof(in, e.tagbegin, l.outerbegin, l.outer);
	if (e.firstchild != rcxmlnone) {
		indentof(in, e.firstchild, l.innerbegin, l.inner);
	} else {
		l.innerbegin = l.outerbegin;
		l.inner = l.outer;
		l.unit = l.outer > 0 && in[l.outerbegin] == '\t' ? "\t" : "  ";
	}
	return l;
}

size_t namelength(const char* in, size_t n, size_t i)
{
	size_t j = i;
	while (j < n && !rcxmlblank(in[j]) && in[j] != '/' && in[j] != '>')
		++j;
	return j - i;
}

// The edit of one document: the input copied through, each value told by
// the second scan replaced, what none holds added where the first scan
// found room for it.
class editor final : public rcxmlsink {
public:
	editor(const char* in, size_t n, const rcxmldoc& d, int rate, int delay, rcxmlbuilder& b)
	    : in_(in), n_(n), d_(d), b_(b)
	{
		numbers_[0] = rate;
		numbers_[1] = delay;
		newline_ = memmem(in, n, "\r\n", 2) ? "\r\n" : "\n";
		into_ = d.nkeyboards > 0 ? &d.keyboard : &d.root;
		adding_ = d.hasroot && (!d.held[0] || !d.held[1]);
		if (adding_) {
			insertat_ = into_->selfclosing || into_->lastchildend == rcxmlnone
					    ? into_->tagend
					    : into_->lastchildend;
			layout_ = layoutof(in_, *into_, newline_);
		}
	}
	void value(const rcxmlvalue& v) override;
	void finish();

private:
	void upto(size_t at)
	{
		b_.add(in_ + from_, at - from_);
		from_ = at;
	}
	void element(const char* name, size_t len, int which);
	void add();
	void reopen(const rcxmlelement& e);
	void closeagain(const rcxmlelement& e);
	void minimal();

	const char* in_;
	size_t n_;
	const rcxmldoc& d_;
	rcxmlbuilder& b_;
	int numbers_[rcxmlnvalues] = {};
	const char* newline_;
	const rcxmlelement* into_;
	bool adding_;
	size_t insertat_ = rcxmlnone;
	layout layout_{};
	size_t from_ = 0;
};

void editor::element(const char* name, size_t len, int which)
{
	b_.add("<");
	b_.add(name, len);
	b_.add(">");
	b_.number(numbers_[which]);
	b_.add("</");
	b_.add(name, len);
	b_.add(">");
}

// <name .../> opened as <name ...>, for children.
void editor::reopen(const rcxmlelement& e)
{
	size_t close = e.tagend - 2;
	while (close > e.tagbegin && rcxmlblank(in_[close - 1]))
		--close;
	upto(close);
	b_.add(">");
	from_ = e.tagend;
}

// The end tag an empty element now needs, or the line break before the one
// it has when all of it was on one line.
void editor::closeagain(const rcxmlelement& e)
{
	if (e.selfclosing) {
		line(b_, layout_, false, false);
		b_.add("</");
		const size_t name = e.tagbegin + 1;
		b_.add(in_ + name, namelength(in_, n_, name));
		b_.add(">");
	} else if (e.lastchildend == rcxmlnone &&
		   !memchr(in_ + e.tagend, '\n', e.endtag - e.tagend)) {
		line(b_, layout_, false, false);
	}
}

// The values none holds, into the last keyboard, or a new one in the root.
void editor::add()
{
	const rcxmlelement& e = *into_;
	const bool newkeyboard = d_.nkeyboards == 0;
	if (e.selfclosing)
		reopen(e);
	else
		upto(insertat_);
	if (newkeyboard) {
		line(b_, layout_, true, true);
		b_.add("<keyboard>");
	}
	for (int w = 0; w < rcxmlnvalues; ++w) {
		if (d_.held[w])
			continue;
		line(b_, layout_, true, true);
		if (newkeyboard)
			level(b_, layout_);
		element(rcxmlvaluenames[w], strlen(rcxmlvaluenames[w]), w);
	}
	if (newkeyboard) {
		line(b_, layout_, true, true);
		b_.add("</keyboard>");
	}
	closeagain(e);
	insertat_ = rcxmlnone;
}

void editor::value(const rcxmlvalue& v)
{
	if (insertat_ != rcxmlnone && insertat_ <= v.begin)
		add();
	if (v.place == rcxmlplace::empty) {
		// <repeatRate .../> as <repeatRate ...>N</repeatRate>.
		size_t close = v.end - 2;
		while (close > v.begin && rcxmlblank(in_[close - 1]))
			--close;
		upto(close);
		b_.add(">");
		b_.number(numbers_[v.which]);
		b_.add("</");
		b_.add(in_ + v.name, v.namelen);
		b_.add(">");
	} else {
		upto(v.begin);
		b_.number(numbers_[v.which]);
	}
	from_ = v.end;
}

// No root at all: a document of just the keyboard element.
void editor::minimal()
{
	if (n_ > 0 && in_[n_ - 1] != '\n')
		b_.add(newline_);
	b_.add("<labwc_config>");
	b_.add(newline_);
	b_.add("  <keyboard>");
	for (int w = 0; w < rcxmlnvalues; ++w) {
		b_.add(newline_);
		b_.add("    ");
		element(rcxmlvaluenames[w], strlen(rcxmlvaluenames[w]), w);
	}
	b_.add(newline_);
	b_.add("  </keyboard>");
	b_.add(newline_);
	b_.add("</labwc_config>");
	b_.add(newline_);
}

void editor::finish()
{
	if (insertat_ != rcxmlnone)
		add();
	upto(n_);
	if (!d_.hasroot)
		minimal();
}

}  // namespace

size_t rcxmlsetrepeat(
	const char* in, size_t n, int rate, int delay, char* out, size_t size, rcxmlerror& e)
{
	rcxmldoc d;
	if (!rcxmlscan(in, n, d, nullptr, e))
		return 0;
	rcxmlbuilder b(out, size);
	editor ed(in, n, d, rate, delay, b);
	rcxmldoc again;
	rcxmlscan(in, n, again, &ed, e);
	ed.finish();
	if (b.over()) {
		e = rcxmlerror{rcxmlfault::toolarge, "the edited file", 0};
		return 0;
	}
	// Never handed on unless it reads back as labwc will read it.
	rcxmlrepeat r{};
	if (!rcxmlread(out, b.used(), r, e))
		return 0;
	if (r.rate != rate || r.delay != delay) {
		e = rcxmlerror{rcxmlfault::unsure, "the edit, which didn't read back", 0};
		return 0;
	}
	return b.used();
}

}  // namespace typra
