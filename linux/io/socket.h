#ifndef TYPRA_LINUX_IO_SOCKET_H
#define TYPRA_LINUX_IO_SOCKET_H

#include <stddef.h>
#include <sys/socket.h>

namespace typra {

// Non-blocking stream sockets. Deadlines are in ms of now_ms(); errors are
// errno values, ETIMEDOUT once the deadline passed.

// A stream connection to addr that waited no longer than deadline: a
// descriptor, or -errno.
int connect_within(const sockaddr* addr, socklen_t len, long long deadline);

// A connection to the unix socket at the path name, or at name in Linux's
// abstract namespace: a descriptor, or -errno. Never waits: a listener with a
// full backlog is -EAGAIN.
int unix_connect(const char* name, bool abstract = false);

// Some of data sent, or received into data: the count (0 from receive_some
// when the peer closed), or -errno.
long send_some(int fd, const void* data, size_t n, long long deadline);
long receive_some(int fd, void* data, size_t n, long long deadline);

// All n bytes: 0, or errno (ECONNRESET when the peer closed first).
int send_all(int fd, const void* data, size_t n, long long deadline);
int receive_all(int fd, void* data, size_t n, long long deadline);

// The pid of the process at the other end of a connected unix socket, as this
// pid namespace sees it (0 when it can't); or -errno.
int peer_pid(int fd);

}  // namespace typra

#endif
