#include <stddef.h>

#include "linux/targets/labwc/rcxml.h"
#include "linux/targets/labwc/rcxmlscanner.h"

namespace typra {

bool rcxmlread(const char* in, size_t n, rcxmlrepeat& r, rcxmlerror& e)
{
	r = rcxmlrepeat{rcxmlunset, rcxmlunset};
	rcxmldoc d;
	if (!rcxmlscan(in, n, d, nullptr, e))
		return false;
	r.rate = d.read[0];
	r.delay = d.read[1];
	return true;
}

}  // namespace typra
