#include "linux/io/dbusio.h"

#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include "linux/io/deadline.h"
#include "linux/io/socket.h"

namespace typra {

int systemdbus::connect(const char* name, bool abstract)
{
	fd_ = unixconnect(name, abstract);
	if (fd_ >= 0)
		return 0;
	const int error = -fd_;
	fd_ = -1;
	return error;
}

long systemdbus::send(const uint8_t* p, size_t n, long long deadline)
{
	return sendsome(fd_, p, n, deadline);
}

long systemdbus::receive(uint8_t* p, size_t n, long long deadline)
{
	return receivesome(fd_, p, n, deadline);
}

long long systemdbus::now()
{
	return nowms();
}

unsigned systemdbus::uid()
{
	return static_cast<unsigned>(geteuid());
}

void systemdbus::close()
{
	if (fd_ >= 0)
		::close(fd_);
	fd_ = -1;
}

}  // namespace typra
