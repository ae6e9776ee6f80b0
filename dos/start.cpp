// What DOS start-up hands to main: the command tail split into argv.
#include "dos/tail.h"

namespace {

char text[typra::tailtext];

}  // namespace

extern "C" {

char* dosargv[typra::tailargs + 2];

// Called from start.S with the address of the command tail; returns argc.
int dosargs(const unsigned char* tail)
{
	return typra::splittail(tail, text, dosargv);
}
}
