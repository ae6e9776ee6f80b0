#ifndef TYPRA_LINUX_TARGETS_LABWC_RCXMLSCANNER_H
#define TYPRA_LINUX_TARGETS_LABWC_RCXMLSCANNER_H

#include <stddef.h>
#include <stdint.h>

#include "linux/targets/labwc/rcxml.h"

namespace typra {

constexpr size_t rcxmlnone = static_cast<size_t>(-1);

// The two values, in this order.
extern const char* const rcxmlvaluenames[];
constexpr int rcxmlnvalues = 2;

// The root or a keyboard, where the editor may add to it.
struct rcxmlelement {
	size_t tagbegin = rcxmlnone;
	size_t tagend = rcxmlnone;  // just past its start tag
	size_t endtag = rcxmlnone;  // where its end tag begins
	bool selfclosing = false;
	size_t firstchild = rcxmlnone;    // where its first child element begins
	size_t lastchildend = rcxmlnone;  // where its last child element ends
};

// A repeat value: in an element's text [begin, end) (the whole content), an
// attribute's [begin, end) (between the quotes), or an empty element's
// whole tag [begin, end), named [name, name + namelen).
enum class rcxmlplace : uint8_t { text, attribute, empty };
struct rcxmlvalue {
	size_t begin;
	size_t end;
	int which;  // index into rcxmlvaluenames
	rcxmlplace place;
	int number;  // what labwc reads from it, or rcxmlunset
	size_t name;
	size_t namelen;
};

// What an edit needs to know of a file before it starts.
struct rcxmldoc {
	bool hasroot = false;
	rcxmlelement root;
	rcxmlelement keyboard;  // the last one
	int nkeyboards = 0;
	bool held[rcxmlnvalues] = {};  // some element or attribute holds it
	int read[rcxmlnvalues] = {rcxmlunset, rcxmlunset};
};

// Told of each repeat value, in the file's order.
class rcxmlsink {
public:
	virtual void value(const rcxmlvalue& v) = 0;

protected:
	~rcxmlsink() = default;
};

// in scanned as libxml2 parses it: d filled and each value told to sink
// (when not null); false with e set at the first thing that keeps labwc
// from reading it or typra from knowing what labwc reads.
bool rcxmlscan(const char* in, size_t n, rcxmldoc& d, rcxmlsink* sink, rcxmlerror& e);

}  // namespace typra

#endif
