#ifndef TYPRA_LINUX_TARGETS_CONSOLE_CONSOLEIOFAKE_H
#define TYPRA_LINUX_TARGETS_CONSOLE_CONSOLEIOFAKE_H

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "linux/targets/console/consoleio.h"

// A scripted console: each path opens to a descriptor or fails, and each
// descriptor answers KDKBDREP with an error or with its reply. Unscripted
// replies echo the request, as the kernel does for a keyboard that took it.
class fake_console final : public typra::console_io {
public:
	struct device {
		int open_result;  // descriptor, or -errno
		int ioctl_error;  // 0 or errno
		typra::repeat reply;
		bool echo = false;
	};
	std::map<std::string, device> devices;
	std::vector<std::string> calls;
	std::vector<int> open_;
	long tick_ns = 0;
	int front_fails = 0;  // front_mode's errno
	std::string front = "tty1";
	int mode = 0;  // KD_TEXT
	bool is_root = false;
	bool has_cap = false;

	int open(const char* path) override
	{
		calls.push_back(std::string("open ") + path);
		const auto it = devices.find(path);
		const int fd = it == devices.end() ? -ENOENT : it->second.open_result;
		if (fd >= 0)
			open_.push_back(fd);
		return fd;
	}
	int set_repeat(int fd, typra::repeat& r) override
	{
		calls.push_back("set " + std::to_string(fd) + " " + std::to_string(r.delay) + "/" +
				std::to_string(r.period));
		for (const auto& [path, dev] : devices) {
			if (dev.open_result == fd) {
				if (dev.ioctl_error == 0 && !dev.echo)
					r = dev.reply;
				return dev.ioctl_error;
			}
		}
		return EBADF;
	}
	void close(int fd) override
	{
		calls.push_back("close " + std::to_string(fd));
		open_.erase(std::find(open_.begin(), open_.end(), fd));
	}
	long tick() override { return tick_ns; }
	int front_mode(char* name, size_t size, int& kd) override
	{
		calls.push_back("mode?");
		if (front_fails != 0)
			return front_fails;
		name[front.copy(name, size - 1)] = '\0';
		kd = mode;
		return 0;
	}
	bool root() override
	{
		calls.emplace_back("root?");
		return is_root;
	}
	bool capable() override
	{
		calls.emplace_back("capable?");
		return has_cap;
	}
};

#endif
