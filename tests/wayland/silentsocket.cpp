// Test helper: listens on the unix socket PATH and never answers, standing in
// for an unknown compositor or a hung sway. Prints "ready" once listening and
// runs until killed; a killed one leaves a socket nobody listens on.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	if (argc != 2 || std::strlen(argv[1]) >= sizeof addr.sun_path) {
		std::fputs("usage: silentsocket PATH\n", stderr);
		return 2;
	}
	std::memcpy(addr.sun_path, argv[1], std::strlen(argv[1]) + 1);
	const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
		listen(fd, 8) != 0) {
		std::perror("silentsocket");
		return 1;
	}
	std::puts("ready");
	std::fflush(stdout);
	for (;;)
		pause();
}
