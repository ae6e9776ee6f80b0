#include "cli/writeout.h"

#include <windows.h>

void writeout(const char* text)
{
	// The bytes as they are: no C runtime, so no LF to CR LF in text mode.
	DWORD length = 0;
	while (text[length])
		++length;
	const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	while (length > 0) {
		DWORD written = 0;
		// A failed write goes unnoticed, as everywhere in typra.
		if (!WriteFile(out, text, length, &written, nullptr) || written == 0)
			return;
		text += written;
		length -= written;
	}
}
