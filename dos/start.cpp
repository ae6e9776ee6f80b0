// What DOS start-up hands to main: the command tail split into argv.
#include "dos/tail.h"

namespace {

// The command tail sits at offset 80h of the program segment prefix.
const unsigned char* const pspttail = reinterpret_cast<const unsigned char*>(0x80);

char text[typra::tailtext];

}  // namespace

extern "C" {

char* dosargv[typra::tailargs + 2];

// Called from start.S; returns argc.
int dosargs()
{
	return typra::splittail(pspttail, text, dosargv);
}
}
