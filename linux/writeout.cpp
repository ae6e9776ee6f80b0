#include "cli/writeout.h"

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

void writeout(const char* text)
{
	// A reader gone from standard output must not end typra before the preset,
	// nor change its exit status: the write just fails, unnoticed.
	static_cast<void>(signal(SIGPIPE, SIG_IGN));
	// As on DOS: a character device (a terminal) takes the message at once,
	// before the preset is applied; a file or pipe gets it at exit.
	struct stat st;
	if (fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode))
		static_cast<void>(setvbuf(stdout, nullptr, _IONBF, 0));
	// A failed write goes unnoticed, as everywhere in typra.
	static_cast<void>(fputs(text, stdout));
}
