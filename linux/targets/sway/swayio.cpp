/*
 * Carries one request and its reply over a fresh connection to sway's socket. exchange takes the
 * time budget, connects, hands the descriptor to talk and closes it whatever talk returns; talk
 * sends, then reads the fixed-size header before the payload whose length it gives.
 */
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
	int error = send_all(fd, request, n, deadline);
	char header[i3_header_size];
	if (error == 0)
		error = receive_all(fd, header, sizeof header, deadline);
	if (error != 0)
		return error;
	uint32_t length = 0;
	if (!i3_header(header, length, type))
		return EPROTO;
	// One byte is kept for the NUL: a size of 4096 takes at most 4095.
	if (length >= size)
		return EMSGSIZE;
	error = receive_all(fd, reply, length, deadline);
	if (error != 0)
		return error;
	reply[length] = '\0';
	len = length;
	return 0;
}

}  // namespace

int system_sway::exchange(const char* path, const char* request, size_t n, char* reply, size_t size,
	size_t& len, uint32_t& type)
{
	const budget wait = budget_for(sway_deadline);
	waited_ms = wait.ms;
	const int fd = unix_connect(path);
	if (fd < 0)
		return -fd;
	const int error = talk(fd, request, n, reply, size, len, type, wait.deadline);
	close(fd);
	return error;
}

}  // namespace typra
