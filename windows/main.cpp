#include <windows.h>

#include "cli/typra.h"
#include "windows/cmdline.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");

// The argument from the wide command line: the C runtime's argv is the
// ANSI one, where best fit turns a fullwidth digit into a digit.
int main()
{
	const char16_t* line = reinterpret_cast<const char16_t*>(GetCommandLineW());
	// A command line holds at most 32767 characters.
	char first[32768];
	const int count = typra::split_command(line, 1, first, sizeof first);
	char name[] = "typra";
	char* argv[] = {name, first, nullptr};
	return typra::main(count < 2 ? 1 : 2, argv);
}
