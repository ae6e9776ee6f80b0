#ifndef TYPRA_LINUX_IO_SOCKET_H
#define TYPRA_LINUX_IO_SOCKET_H

namespace typra {

// A non-blocking stream connection to the unix socket at path: a descriptor,
// or -errno. Never waits: a listener with a full backlog is -EAGAIN.
int unixconnect(const char* path);

// The pid of the process at the other end of a connected unix socket, as this
// pid namespace sees it (0 when it can't); or -errno.
int peerpid(int fd);

}  // namespace typra

#endif
