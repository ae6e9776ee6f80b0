/*
 * Turns a scan into the two repeat settings, where a failed scan or an absent value leaves
 * rcxml_unset.
 */
#include <stddef.h>

#include "linux/targets/labwc/rcxml.h"
#include "linux/targets/labwc/rcxmlscanner.h"

namespace typra {

bool rcxml_read(const char* in, size_t n, rcxml_repeat& r, rcxml_error& e)
{
	r = rcxml_repeat{rcxml_unset, rcxml_unset};
	rcxml_doc d;
	if (!rcxml_scan(in, n, d, nullptr, e))
		return false;
	r.rate = d.read[0];
	r.delay = d.read[1];
	return true;
}

}  // namespace typra
