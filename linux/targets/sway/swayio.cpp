#include "linux/targets/sway/swayio.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include "linux/io/deadline.h"
#include "linux/io/socket.h"
#include "linux/targets/sway/i3ipc.h"

namespace typra {

namespace {

int talk(int fd, const char* request, size_t n, char* reply, size_t size, size_t& len,
	uint32_t& type, long long deadline)
{
	int error = sendall(fd, request, n, deadline);
	char header[i3headersize];
	if (error == 0)
		error = receiveall(fd, header, sizeof header, deadline);
	if (error != 0)
		return error;
	uint32_t length = 0;
	if (!i3header(header, length, type))
		return EPROTO;
	if (length >= size)
		return EMSGSIZE;
	error = receiveall(fd, reply, length, deadline);
	if (error != 0)
		return error;
	reply[length] = '\0';
	len = length;
	return 0;
}

}  // namespace

int systemsway::exchange(const char* path, const char* request, size_t n, char* reply, size_t size,
	size_t& len, uint32_t& type)
{
	const budget wait = budgetfor(swaydeadline);
	waitedms = wait.ms;
	const int fd = unixconnect(path);
	if (fd < 0)
		return -fd;
	const int error = talk(fd, request, n, reply, size, len, type, wait.deadline);
	close(fd);
	return error;
}

}  // namespace typra
