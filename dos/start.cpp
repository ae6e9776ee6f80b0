// What DOS start-up hands to main: the command tail split into argv.
#include "dos/tail.h"

namespace {

// The command tail sits at offset 80h of the program segment prefix.
const unsigned char* const psp_tail = reinterpret_cast<const unsigned char*>(0x80);

char text[typra::tail_text];

}  // namespace

extern "C" {

char* dos_argv[typra::tail_args + 2];

// Called from start.S; returns argc.
int dos_args()
{
	return typra::split_tail(psp_tail, text, dos_argv);
}
}
