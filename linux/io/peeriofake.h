/*
 * Answers process lookups from fields a test sets beforehand, and appends each call with its
 * argument to one list, so a test can check which lookups ran and in what order.
 */
#ifndef TYPRA_LINUX_IO_PEERIOFAKE_H
#define TYPRA_LINUX_IO_PEERIOFAKE_H

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "linux/io/peerio.h"

// A recording fake: one listener pid (or -errno), its comm and arguments.
class fake_peer final : public typra::peer_io {
public:
	int pid = 0;  // or -errno
	int comm_error = 0;
	std::string args = std::string("kwin_wayland\0", 13);  // NUL-separated
	std::vector<std::string> calls;

	int peer(const char* path, typra::peer_cred& who) override
	{
		calls.push_back(std::string("peer ") + path);
		who = {pid, 1000};
		return pid < 0 ? -pid : 0;
	}
	int comm(int p, char* name, size_t size) override
	{
		calls.push_back("comm " + std::to_string(p));
		if (comm_error != 0)
			return comm_error;
		std::strncpy(name, "kwin_wayland", size - 1);
		name[size - 1] = '\0';
		return 0;
	}
	int owner(int p, unsigned& uid) override
	{
		calls.push_back("owner " + std::to_string(p));
		uid = 1000;
		return 0;
	}
	int cmdline(int p, char* out, size_t size, size_t& n) override
	{
		calls.push_back("cmdline " + std::to_string(p));
		// Cut as system_peer cuts it: 13 bytes of args into size 5 give n 4, a NUL at out[4] and
		// E2BIG. size must be at least 1.
		n = args.size() < size ? args.size() : size - 1;
		args.copy(out, n);
		out[n] = '\0';
		return n < args.size() ? E2BIG : 0;
	}
};

#endif
