#ifndef TYPRA_LINUX_TARGETS_LXDE_LXDEIOFAKE_H
#define TYPRA_LINUX_TARGETS_LXDE_LXDEIOFAKE_H

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "linux/targets/lxde/lxdeio.h"

// Variables, processes' arguments and the system's files from tables; each
// file asked for is noted.
class fake_lxde final : public typra::lxde_io {
public:
	std::map<std::string, std::string> vars;
	std::map<int, std::string> args;  // NUL-separated, as /proc shows them
	std::map<std::string, std::string> files;
	std::string asked;  // the paths read, each after a space

	const char* env(const char* name) override
	{
		const auto it = vars.find(name);
		return it == vars.end() || it->second.empty() ? nullptr : it->second.c_str();
	}
	int cmdline(int pid, char* buf, size_t size, size_t& n) override
	{
		const auto it = args.find(pid);
		return it == args.end() ? ENOENT : put(it->second, buf, size, n);
	}
	int read(const char* path, char* buf, size_t size, size_t& n) override
	{
		asked += std::string(" ") + path;
		const auto it = files.find(path);
		return it == files.end() ? ENOENT : put(it->second, buf, size, n);
	}

private:
	static int put(const std::string& s, char* buf, size_t size, size_t& n)
	{
		n = s.size() < size ? s.size() : size;
		std::memcpy(buf, s.data(), n);
		return s.size() <= size ? 0 : EFBIG;
	}
};

#endif
