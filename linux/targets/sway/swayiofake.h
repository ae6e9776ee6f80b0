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
class fake_sway final : public typra::sway_io {
public:
	int error = 0;
	uint32_t type = typra::i3_run_command;
	std::string answer;
	int inputs_error = 0;
	uint32_t inputs_type = typra::i3_get_inputs;
	std::string inputs = "[]";
	std::vector<std::string> paths;
	std::vector<std::string> requests;

	int exchange(const char* path, const char* request, size_t n, char* out, size_t size,
		size_t& len, uint32_t& reply_type) override
	{
		paths.emplace_back(path);
		requests.emplace_back(request, n);
		waited_ms = 1234;  // what the run had left
		uint32_t asked = 0;
		if (n >= typra::i3_header_size)
			std::memcpy(&asked, request + 10, 4);
		const bool listing = asked == typra::i3_get_inputs;
		const std::string& reply = listing ? inputs : answer;
		if (listing ? inputs_error != 0 : error != 0)
			return listing ? inputs_error : error;
		if (reply.size() >= size)
			return EMSGSIZE;
		std::memcpy(out, reply.c_str(), reply.size() + 1);
		len = reply.size();
		reply_type = listing ? inputs_type : type;
		return 0;
	}
};

#endif
