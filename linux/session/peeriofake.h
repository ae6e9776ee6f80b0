/*
 * Answers from its fields and logs the requests in calls, so tests can check their order as well
 * as the result.
 */
#ifndef TYPRA_LINUX_SESSION_PEERIOFAKE_H
#define TYPRA_LINUX_SESSION_PEERIOFAKE_H

#include <cstring>
#include <string>
#include <vector>

#include "linux/session/peerio.h"

// A recording fake: one listener pid (or -errno) and its comm.
class fakepeer final : public typra::peerio {
public:
	int pid = 0;  // or -errno
	int commerror = 0;
	std::vector<std::string> calls;

	int peer(const char* path, typra::peercred& who) override
	{
		calls.push_back(std::string("peer ") + path);
		who = {pid, 1000};
		return pid < 0 ? -pid : 0;
	}
	int comm(int p, char* name, size_t size) override
	{
		calls.push_back("comm " + std::to_string(p));
		if (commerror != 0)
			return commerror;
		// strncpy adds no NUL when it cuts the name short, so the last byte is set by hand.
		std::strncpy(name, "kwin_wayland", size - 1);
		name[size - 1] = '\0';
		return 0;
	}
};

#endif
