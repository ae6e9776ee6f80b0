#include "cli/writeout.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

void writeout(const char* text)
{
	// As on DOS: a character device (a terminal) takes the message at once,
	// before the preset is applied; a file or pipe gets it at exit.
	struct stat st;
	if (fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode))
		std::setvbuf(stdout, nullptr, _IONBF, 0);
	std::fputs(text, stdout);
}
