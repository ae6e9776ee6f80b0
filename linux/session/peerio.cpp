/*
 * Asks the running system who listens on a socket, over a brief connection, and reads that
 * process's name from /proc.
 */
#include "linux/session/peerio.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "linux/io/socket.h"

namespace typra {

int systempeer::peer(const char* path)
{
	const int fd = unixconnect(path);
	if (fd < 0)
		return fd;
	const int pid = peerpid(fd);
	close(fd);
	return pid;
}

int systempeer::comm(int pid, char* name, size_t size)
{
	char path[32];
	static_cast<void>(snprintf(path, sizeof path, "/proc/%d/comm", pid));
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	const ssize_t n = read(fd, name, size - 1);
	// Saved before close(), which may overwrite it.
	const int error = errno;
	close(fd);
	// An empty read leaves errno unset, so it is reported as ESRCH.
	if (n <= 0)
		return n < 0 ? error : ESRCH;
	name[n] = '\0';
	if (name[n - 1] == '\n')
		name[n - 1] = '\0';
	return 0;
}

}  // namespace typra
