#include <errno.h>
#include <fcntl.h>

#include "cli/typra.h"

int main(int argc, char** argv)
{
	// A closed standard descriptor is opened on /dev/null first, as
	// privileged programs do: no socket or file typra opens may become its
	// standard error and receive the diagnostic. Without /dev/null, the root
	// directory holds the place (writes to it fail).
	for (int fd = 0; fd <= 2; ++fd) {
		if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
			continue;
		if (open("/dev/null", O_RDWR | O_NOCTTY) < 0)
			static_cast<void>(open("/", O_RDONLY | O_DIRECTORY));
	}
	return typra::main(argc, argv);
}
