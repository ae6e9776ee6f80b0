#ifndef TYPRA_LINUX_TARGETS_LABWC_RCXML_H
#define TYPRA_LINUX_TARGETS_LABWC_RCXML_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

namespace typra {

// labwc's rc.xml as far as its keyboard repeat goes. labwc (0.8) reads the
// file with libxml2 and matches each node by its local name, in any case,
// on its path to the root: <repeatRate> (a second) and <repeatDelay> (ms)
// in a <keyboard> right under the root <labwc_config> (or openbox_config),
// or those names as attributes of <keyboard>; each text node's atoi(), in
// document order, the last one winning; blank text is skipped.

enum class rcxml_fault : uint8_t {
	none,
	malformed,  // not well-formed XML: libxml2, and so labwc, reads none of it
	encoding,   // UTF-16, or an encoding typra doesn't check
	unsure,     // well-formed, but typra can't tell what labwc reads from it
	too_large,  // past typra's limits, or the result doesn't fit
	not_labwc,  // the root is neither labwc_config nor openbox_config
};

// Why a file is left alone: the fault, what in it (a short phrase) and the
// line it is on (from 1).
struct rcxml_error {
	rcxml_fault fault;
	const char* why;
	unsigned line;
};

// in[0, n) with every repeat value labwc reads set to rate and delay, the
// ones none holds added to the last <keyboard> (or to a new one at the
// root's end), in the file's own indentation and line endings; every other
// byte as it was. A file of no root (absent, empty or only comments): that
// and a document of just the keyboard element. The result is read back
// before it is returned. Its length, or 0 with e set.
size_t rcxml_set_repeat(
	const char* in, size_t n, int rate, int delay, char* out, size_t size, rcxml_error& e);

// What labwc reads from the file: rcxml_unset for a value it doesn't give.
constexpr int rcxml_unset = INT_MIN;
struct rcxml_repeat {
	int rate;
	int delay;
};
// false with e set when typra can't read the file as labwc does.
bool rcxml_read(const char* in, size_t n, rcxml_repeat& r, rcxml_error& e);

}  // namespace typra

#endif
