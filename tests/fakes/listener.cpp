/*
 * Runs a blocking accept loop that handles one client at a time over a Unix stream socket.
 */
#include "tests/fakes/listener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

int listen_and_serve(const sockaddr_un& addr, socklen_t len, const char* who,
	const std::function<void(int)>& serve)
{
	const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0 ||
		listen(fd, 8) != 0) {
		std::perror(who);
		return 1;
	}
	std::puts("ready");
	// Stdout to a pipe is buffered, and the loop below never returns to flush it.
	std::fflush(stdout);
	for (;;) {
		const int c = accept(fd, nullptr, nullptr);
		if (c < 0)
			continue;
		serve(c);
		close(c);
	}
}
