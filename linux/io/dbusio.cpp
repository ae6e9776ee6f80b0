#include "linux/io/dbusio.h"

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include "linux/io/dbus.h"
#include "linux/io/deadline.h"
#include "linux/io/runtimedir.h"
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

busoutcome sessionbus(const dbuscall& c)
{
	systemdbus bus;
	return dbusexchange(bus, getenv("DBUS_SESSION_BUS_ADDRESS"), runtimedir(), c,
		budgetfor(busdeadline).ms);
}

busoutcome sessionbus(const dbuscall* calls, size_t count, dbusreply* replies)
{
	systemdbus bus;
	return dbusexchange(bus, getenv("DBUS_SESSION_BUS_ADDRESS"), runtimedir(), calls, count,
		replies, budgetfor(busdeadline).ms);
}

}  // namespace typra
