#ifndef TYPRA_LINUX_TARGETS_LABWC_RCXMLSCANNER_H
#define TYPRA_LINUX_TARGETS_LABWC_RCXMLSCANNER_H

#include <stddef.h>
#include <stdint.h>

#include "linux/targets/labwc/rcxml.h"

namespace typra {

constexpr size_t rcxml_none = static_cast<size_t>(-1);

// The two values, in this order.
extern const char* const rcxml_value_names[];
constexpr int rcxml_n_values = 2;

// The root or a keyboard, where the editor may add to it.
struct rcxml_element {
	size_t tag_begin = rcxml_none;
	size_t tag_end = rcxml_none;  // just past its start tag
	size_t end_tag = rcxml_none;  // where its end tag begins
	bool self_closing = false;
	size_t first_child = rcxml_none;     // where its first child element begins
	size_t last_child_end = rcxml_none;  // where its last child element ends
};

// A repeat value: in an element's text [begin, end) (the whole content), an
// attribute's [begin, end) (between the quotes), or an empty element's
// whole tag [begin, end), named [name, name + name_len).
enum class rcxml_place : uint8_t { text, attribute, empty };
struct rcxml_value {
	size_t begin;
	size_t end;
	int which;  // index into rcxml_value_names
	rcxml_place place;
	int number;  // what labwc reads from it, or rcxml_unset
	size_t name;
	size_t name_len;
};

// What an edit needs to know of a file before it starts.
struct rcxml_doc {
	bool has_root = false;
	rcxml_element root;
	rcxml_element keyboard;  // the last one
	int n_keyboards = 0;
	bool held[rcxml_n_values] = {};  // some element or attribute holds it
	int read[rcxml_n_values] = {rcxml_unset, rcxml_unset};
};

// Told of each repeat value, in the file's order.
class rcxml_sink {
public:
	virtual void value(const rcxml_value& v) = 0;

protected:
	~rcxml_sink() = default;
};

// in scanned as libxml2 parses it: d filled and each value told to sink
// (when not null); false with e set at the first thing that keeps labwc
// from reading it or typra from knowing what labwc reads.
bool rcxml_scan(const char* in, size_t n, rcxml_doc& d, rcxml_sink* sink, rcxml_error& e);

}  // namespace typra

#endif
