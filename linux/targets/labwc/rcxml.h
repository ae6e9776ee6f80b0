#ifndef TYPRA_LINUX_TARGETS_LABWC_RCXML_H
#define TYPRA_LINUX_TARGETS_LABWC_RCXML_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// labwc's rc.xml as far as its keyboard repeat goes: <repeatRate> (a
// second) and <repeatDelay> (ms) in a <keyboard> element right under the
// root <labwc_config> (or openbox_config), or those names as attributes of
// <keyboard>; labwc matches these names in any case and the last value it
// reads wins.

enum class rcxmlfault : uint8_t {
	none,
	malformed,  // not well-formed enough to edit safely
	encoding,   // UTF-16 or NUL bytes: not an ASCII-compatible encoding
	toolarge,   // the result doesn't fit
	notlabwc,   // the root is neither labwc_config nor openbox_config
};

// in[0, n) with every repeat value in the root's <keyboard> elements set to
// rate and delay, the ones no element holds added to the last <keyboard>
// (or to a new one at the root's end), in the file's own indentation and
// line endings; every other byte as it was. No root at all (an absent or
// empty file): a document of just that keyboard element after what there
// is. The new length, or 0 with fault set.
size_t rcxmlsetrepeat(
	const char* in, size_t n, int rate, int delay, char* out, size_t size, rcxmlfault& fault);

// What the file holds, as labwc reads it: -1 for a value it doesn't give.
struct rcxmlrepeat {
	int rate;
	int delay;
};
// false with fault set when the file can't be read.
bool rcxmlread(const char* in, size_t n, rcxmlrepeat& r, rcxmlfault& fault);

}  // namespace typra

#endif
