#ifndef TYPRA_LINUX_IO_DBUSIO_H
#define TYPRA_LINUX_IO_DBUSIO_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// The socket to the bus, behind an interface so it can be faked in tests.
// Deadlines are in milliseconds of now().
class dbus_io {
public:
	// 0 or errno. abstract: the name is in Linux's abstract namespace.
	virtual int connect(const char* name, bool abstract) = 0;
	// Bytes moved; 0 when the peer closed; -errno, -ETIMEDOUT past the deadline.
	virtual long send(const uint8_t* p, size_t n, long long deadline) = 0;
	virtual long receive(uint8_t* p, size_t n, long long deadline) = 0;
	virtual long long now() = 0;
	virtual unsigned uid() = 0;
	virtual void close() = 0;

protected:
	~dbus_io() = default;
};

// The real unix socket.
class system_dbus final : public dbus_io {
public:
	int connect(const char* name, bool abstract) override;
	long send(const uint8_t* p, size_t n, long long deadline) override;
	long receive(uint8_t* p, size_t n, long long deadline) override;
	long long now() override;
	unsigned uid() override;
	void close() override;

private:
	int fd_ = -1;
};

}  // namespace typra

#endif
