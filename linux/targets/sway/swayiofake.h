#ifndef TYPRA_LINUX_TARGETS_SWAY_SWAYIOFAKE_H
#define TYPRA_LINUX_TARGETS_SWAY_SWAYIOFAKE_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "linux/targets/sway/i3ipc.h"
#include "linux/targets/sway/swayio.h"

// A recording fake socket that answers with what it was given: a
// GET_INPUTS request with inputs (no keyboard, by default), anything else
// with answer.
class fakesway final : public typra::swayio {
public:
	int error = 0;
	uint32_t type = typra::i3runcommand;
	std::string answer;
	int inputserror = 0;
	uint32_t inputstype = typra::i3getinputs;
	std::string inputs = "[]";
	std::vector<std::string> paths;
	std::vector<std::string> requests;

	int exchange(const char* path, const char* request, size_t n, char* out, size_t size,
		size_t& len, uint32_t& replytype) override
	{
		paths.emplace_back(path);
		requests.emplace_back(request, n);
		waitedms = 1234;  // what the run had left
		uint32_t asked = 0;
		if (n >= typra::i3headersize)
			std::memcpy(&asked, request + 10, 4);
		const bool listing = asked == typra::i3getinputs;
		const std::string& reply = listing ? inputs : answer;
		if (listing ? inputserror != 0 : error != 0)
			return listing ? inputserror : error;
		if (reply.size() >= size)
			return EMSGSIZE;
		std::memcpy(out, reply.c_str(), reply.size() + 1);
		len = reply.size();
		replytype = listing ? inputstype : type;
		return 0;
	}
};

#endif
