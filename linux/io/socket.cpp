#include "linux/io/socket.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace typra {

int unixconnect(const char* path)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	const size_t len = strlen(path);
	if (len >= sizeof addr.sun_path)
		return -ENAMETOOLONG;
	memcpy(addr.sun_path, path, len + 1);
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -errno;
	if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
		const int error = errno;
		close(fd);
		return -error;
	}
	return fd;
}

int peerpid(int fd)
{
	ucred cred{};
	socklen_t len = sizeof cred;
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
		return -errno;
	return cred.pid;
}

}  // namespace typra
