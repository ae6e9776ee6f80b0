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
void indent_of(const char* in, size_t i, size_t& begin, size_t& len)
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
	size_t outer;  // indent of the element inserted into: [outer_begin, +outer)
	size_t outer_begin;
	size_t inner;  // indent of its children
	size_t inner_begin;
	const char* unit;  // one more level when the file shows none
};

void line(rcxml_builder& b, const layout& l, bool inner_level, bool deeper)
{
	b.add(l.newline);
	if (inner_level)
		b.add(l.in + l.inner_begin, l.inner);
	else
		b.add(l.in + l.outer_begin, l.outer);
	if (deeper)
		b.add(l.unit);
}

// One level of indent as the file shows it.
void level(rcxml_builder& b, const layout& l)
{
	if (l.unit[0])
		b.add(l.unit);
	else if (l.inner > l.outer)
		b.add(l.in + l.inner_begin + l.outer, l.inner - l.outer);
	else
		b.add("  ");
}

// The layout of children added to e: its own indent, and its first
// child's, else its own one level deeper.
layout layout_of(const char* in, const rcxml_element& e, const char* newline)
{
	layout l{newline, in, 0, 0, 0, 0, ""};
	indent_of(in, e.tag_begin, l.outer_begin, l.outer);
	if (e.first_child != rcxml_none) {
		indent_of(in, e.first_child, l.inner_begin, l.inner);
	} else {
		l.inner_begin = l.outer_begin;
		l.inner = l.outer;
		l.unit = l.outer > 0 && in[l.outer_begin] == '\t' ? "\t" : "  ";
	}
	return l;
}

size_t name_length(const char* in, size_t n, size_t i)
{
	size_t j = i;
	while (j < n && !rcxml_blank(in[j]) && in[j] != '/' && in[j] != '>')
		++j;
	return j - i;
}

// The edit of one document: the input copied through, each value told by
// the second scan replaced, what none holds added where the first scan
// found room for it.
class editor final : public rcxml_sink {
public:
	editor(const char* in, size_t n, const rcxml_doc& d, int rate, int delay, rcxml_builder& b)
	    : in_(in), n_(n), d_(d), b_(b)
	{
		numbers_[0] = rate;
		numbers_[1] = delay;
		newline_ = memmem(in, n, "\r\n", 2) ? "\r\n" : "\n";
		into_ = d.n_keyboards > 0 ? &d.keyboard : &d.root;
		adding_ = d.has_root && (!d.held[0] || !d.held[1]);
		if (adding_) {
			insertat_ = into_->self_closing || into_->last_child_end == rcxml_none
					    ? into_->tag_end
					    : into_->last_child_end;
			layout_ = layout_of(in_, *into_, newline_);
		}
	}
	void value(const rcxml_value& v) override;
	void finish();

private:
	void up_to(size_t at)
	{
		b_.add(in_ + from_, at - from_);
		from_ = at;
	}
	void element(const char* name, size_t len, int which);
	void add();
	void reopen(const rcxml_element& e);
	void close_again(const rcxml_element& e);
	void minimal();

	const char* in_;
	size_t n_;
	const rcxml_doc& d_;
	rcxml_builder& b_;
	int numbers_[rcxml_n_values] = {};
	const char* newline_;
	const rcxml_element* into_;
	bool adding_;
	size_t insertat_ = rcxml_none;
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
void editor::reopen(const rcxml_element& e)
{
	size_t close = e.tag_end - 2;
	while (close > e.tag_begin && rcxml_blank(in_[close - 1]))
		--close;
	up_to(close);
	b_.add(">");
	from_ = e.tag_end;
}

// The end tag an empty element now needs, or the line break before the one
// it has when all of it was on one line.
void editor::close_again(const rcxml_element& e)
{
	if (e.self_closing) {
		line(b_, layout_, false, false);
		b_.add("</");
		const size_t name = e.tag_begin + 1;
		b_.add(in_ + name, name_length(in_, n_, name));
		b_.add(">");
	} else if (e.last_child_end == rcxml_none &&
		   !memchr(in_ + e.tag_end, '\n', e.end_tag - e.tag_end)) {
		line(b_, layout_, false, false);
	}
}

// The values none holds, into the last keyboard, or a new one in the root.
void editor::add()
{
	const rcxml_element& e = *into_;
	const bool new_keyboard = d_.n_keyboards == 0;
	if (e.self_closing)
		reopen(e);
	else
		up_to(insertat_);
	if (new_keyboard) {
		line(b_, layout_, true, true);
		b_.add("<keyboard>");
	}
	for (int w = 0; w < rcxml_n_values; ++w) {
		if (d_.held[w])
			continue;
		line(b_, layout_, true, true);
		if (new_keyboard)
			level(b_, layout_);
		element(rcxml_value_names[w], strlen(rcxml_value_names[w]), w);
	}
	if (new_keyboard) {
		line(b_, layout_, true, true);
		b_.add("</keyboard>");
	}
	close_again(e);
	insertat_ = rcxml_none;
}

void editor::value(const rcxml_value& v)
{
	if (insertat_ != rcxml_none && insertat_ <= v.begin)
		add();
	if (v.place == rcxml_place::empty) {
		// <repeatRate .../> as <repeatRate ...>N</repeatRate>.
		size_t close = v.end - 2;
		while (close > v.begin && rcxml_blank(in_[close - 1]))
			--close;
		up_to(close);
		b_.add(">");
		b_.number(numbers_[v.which]);
		b_.add("</");
		b_.add(in_ + v.name, v.name_len);
		b_.add(">");
	} else {
		up_to(v.begin);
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
	for (int w = 0; w < rcxml_n_values; ++w) {
		b_.add(newline_);
		b_.add("    ");
		element(rcxml_value_names[w], strlen(rcxml_value_names[w]), w);
	}
	b_.add(newline_);
	b_.add("  </keyboard>");
	b_.add(newline_);
	b_.add("</labwc_config>");
	b_.add(newline_);
}

void editor::finish()
{
	if (insertat_ != rcxml_none)
		add();
	up_to(n_);
	if (!d_.has_root)
		minimal();
}

}  // namespace

size_t rcxml_set_repeat(
	const char* in, size_t n, int rate, int delay, char* out, size_t size, rcxml_error& e)
{
	rcxml_doc d;
	if (!rcxml_scan(in, n, d, nullptr, e))
		return 0;
	rcxml_builder b(out, size);
	editor ed(in, n, d, rate, delay, b);
	rcxml_doc again;
	rcxml_scan(in, n, again, &ed, e);
	ed.finish();
	if (b.over()) {
		e = rcxml_error{rcxml_fault::too_large, "the edited file", 0};
		return 0;
	}
	// Never handed on unless it reads back as labwc will read it.
	rcxml_repeat r{};
	if (!rcxml_read(out, b.used(), r, e))
		return 0;
	if (r.rate != rate || r.delay != delay) {
		e = rcxml_error{rcxml_fault::unsure, "the edit, which didn't read back", 0};
		return 0;
	}
	return b.used();
}

}  // namespace typra
