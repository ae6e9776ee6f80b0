#ifndef TYPRA_LINUX_IO_DEADLINE_H
#define TYPRA_LINUX_IO_DEADLINE_H

namespace typra {

// CLOCK_MONOTONIC in milliseconds: what deadlines are given in.
long long nowms();

// Waits until fd is ready for events (poll's) or deadline passes: 0,
// ETIMEDOUT, or errno.
int waitready(int fd, short events, long long deadline);

}  // namespace typra

#endif
