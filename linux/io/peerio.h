#ifndef TYPRA_LINUX_IO_PEERIO_H
#define TYPRA_LINUX_IO_PEERIO_H

#include <stddef.h>

namespace typra {

// Who listens on a unix socket, as SO_PEERCRED tells it.
struct peer_cred {
	int pid;  // 0 when not visible from this pid namespace
	int uid;
};

// What serves a socket, and what that process is, behind an interface so
// it can be faked in tests. Errors are positive errno values.
class peer_io {
public:
	// The process listening on the unix socket at path (a name after @ is in
	// Linux's abstract namespace): 0, or errno.
	virtual int peer(const char* path, peer_cred& who) = 0;
	// /proc/PID/comm without its line ending, into name: 0, or errno.
	virtual int comm(int pid, char* name, size_t size) = 0;
	// The user the process runs as (/proc/PID's owner): 0, or errno.
	virtual int owner(int pid, unsigned& uid) = 0;
	// /proc/PID/cmdline (its arguments, each ending in a NUL) into args, a
	// NUL after it, its length into n: 0, E2BIG when it is longer than
	// size - 1 (args then holds its start), or errno.
	virtual int cmdline(int pid, char* args, size_t size, size_t& n) = 0;

protected:
	~peer_io() = default;
};

// The real system: SO_PEERCRED and /proc.
class system_peer final : public peer_io {
public:
	int peer(const char* path, peer_cred& who) override;
	int comm(int pid, char* name, size_t size) override;
	int owner(int pid, unsigned& uid) override;
	int cmdline(int pid, char* args, size_t size, size_t& n) override;
};

// A seam that extends peer_io (base), its peer_io part served by system_peer.
template <class base> class with_peers : public base {
public:
	int peer(const char* path, peer_cred& who) override { return peers_.peer(path, who); }
	int comm(int pid, char* name, size_t size) override { return peers_.comm(pid, name, size); }
	int owner(int pid, unsigned& uid) override { return peers_.owner(pid, uid); }
	int cmdline(int pid, char* args, size_t size, size_t& n) override
	{
		return peers_.cmdline(pid, args, size, n);
	}

protected:
	~with_peers() = default;

private:
	system_peer peers_;
};

}  // namespace typra

#endif
