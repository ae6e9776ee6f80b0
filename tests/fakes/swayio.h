/*
 * Plays sway's end of an exchange: a test sets the error, or the answer and its type, then reads
 * back the path and request recorded for each call, failed ones included.
 */
#ifndef TYPRA_TESTS_FAKES_SWAYIO_H
#define TYPRA_TESTS_FAKES_SWAYIO_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "linux/targets/sway/sway.h"

// A recording fake socket that answers with what it was given.
class fakesway final : public typra::swayio {
public:
	int error = 0;
	uint32_t type = typra::i3runcommand;
	std::string answer;
	std::vector<std::string> paths;
	std::vector<std::string> requests;

	int exchange(const char* path, const char* request, size_t n, char* out, size_t size,
		size_t& len, uint32_t& replytype) override
	{
		paths.emplace_back(path);
		requests.emplace_back(request, n);
		waitedms = 1234;  // what the run had left
		if (error != 0)
			return error;
		// The NUL needs a byte too: a 10-byte answer takes a size of 11.
		if (answer.size() >= size)
			return EMSGSIZE;
		std::memcpy(out, answer.c_str(), answer.size() + 1);
		len = answer.size();
		replytype = type;
		return 0;
	}
};

#endif
