#ifndef TYPRA_TESTS_FAKES_DBUSIO_H
#define TYPRA_TESTS_FAKES_DBUSIO_H

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "linux/io/dbusio.h"

// A scripted bus: records what typra connects to and sends, and answers
// from a list of chunks; -errno chunks stand for a failing receive.
class fakebus final : public typra::dbusio {
public:
	int connecterror = 0;
	std::string connected;
	std::string sent;
	std::vector<std::string> replies;
	int received = 0;
	bool closed = false;

	int connect(const char* name, bool abstract) override
	{
		connected = std::string(abstract ? "@" : "") + name;
		return connecterror;
	}
	long send(const uint8_t* p, size_t n, long long) override
	{
		sent.append(reinterpret_cast<const char*>(p), n);
		return static_cast<long>(n);
	}
	long receive(uint8_t* p, size_t n, long long) override
	{
		if (received >= static_cast<int>(replies.size()))
			return -ETIMEDOUT;
		const std::string& r = replies[received++];
		if (r.size() > 1 && r[0] == '-')
			return std::stol(r);
		const size_t k = r.size() < n ? r.size() : n;
		r.copy(reinterpret_cast<char*>(p), k);
		return static_cast<long>(k);
	}
	long long now() override { return 0; }
	unsigned uid() override { return 1000; }
	void close() override { closed = true; }
};

#endif
