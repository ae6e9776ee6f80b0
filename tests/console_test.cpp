/*
 * Runs applyrepeat() against a scripted console and checks the exact order of opens, settings and
 * closes. /dev/tty comes first; when the last argument allows it, /dev/tty0 and /dev/console
 * follow until one takes the setting. The outcome then goes through describe(), which joins the
 * cause of each failed device into one line. The fake logs its calls and tracks open descriptors,
 * so a leaked descriptor shows up as well as a wrong order.
 */
#include "linux/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace {

// A scripted console: each path opens to a descriptor or fails, and each
// descriptor answers KDKBDREP with an error or with what it applied.
class fakeconsole final : public typra::consoleio {
public:
	struct device {
		int openresult;  // descriptor, or -errno
		int ioctlerror;  // 0 or errno
		typra::repeat applied;
	};
	std::map<std::string, device> devices;
	std::vector<std::string> calls;
	// Descriptors opened and not yet closed; it has to be empty once applyrepeat() returns.
	std::vector<int> open_;

	int open(const char* path) override
	{
		calls.push_back(std::string("open ") + path);
		const auto it = devices.find(path);
		// A path that was not scripted fails like a missing file, so a test lists just the devices
		// it needs.
		const int fd = it == devices.end() ? -ENOENT : it->second.openresult;
		if (fd >= 0)
			open_.push_back(fd);
		return fd;
	}
	int setrepeat(int fd, typra::repeat& r) override
	{
		calls.push_back("set " + std::to_string(fd) + " " + std::to_string(r.delay) + "/" +
				std::to_string(r.period));
		// Finds the device by its descriptor, so the devices of one test need different numbers.
		// On success r is overwritten with what the device took, which is how a delay of 0 gets
		// back to the caller.
		for (const auto& [path, dev] : devices) {
			if (dev.openresult == fd) {
				if (dev.ioctlerror == 0)
					r = dev.applied;
				return dev.ioctlerror;
			}
		}
		return EBADF;
	}
	void close(int fd) override
	{
		calls.push_back("close " + std::to_string(fd));
		// Expects fd to be open: erase needs an element to point at, so a descriptor may be closed
		// once per open.
		open_.erase(std::find(open_.begin(), open_.end(), fd));
	}
};

const typra::repeat fast{500, 33};

// Takes the text by the returned length, so a wrong count shows up in the comparison.
std::string describe(const typra::outcome& what)
{
	char line[512];
	const size_t n = typra::describe(what, line, sizeof line);
	return std::string(line, n);
}

TEST(console, controllingterminalfirst)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, 0, {500, 33}};
	io.devices["/dev/tty0"] = {4, 0, {500, 33}};
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_TRUE(what.applied);
	EXPECT_EQ(io.calls, (std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3"}));
}

// Under a desktop only the controlling terminal is the console's.
TEST(console, nofallbackswithoutleave)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};
	io.devices["/dev/tty0"] = {4, 0, {500, 33}};
	const typra::outcome what = typra::applyrepeat(io, fast, false);
	EXPECT_FALSE(what.applied);
	EXPECT_EQ(io.calls, (std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3"}));
}

TEST(console, fallsbackinorderandclosesevery)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};  // a pseudo-terminal
	io.devices["/dev/tty0"] = {-EACCES, 0, {}};
	io.devices["/dev/console"] = {5, 0, {500, 33}};
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_TRUE(what.applied);
	EXPECT_EQ(io.calls,
		(std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3",
			"open /dev/tty0", "open /dev/console", "set 5 500/33", "close 5"}));
	EXPECT_TRUE(io.open_.empty());
}

TEST(console, delayzeromeansnokeyboardtookit)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {-ENXIO, 0, {}};
	// The setting call succeeds here, yet the delay that comes back is 0, so the device counts as
	// failed and the search goes on to the third.
	io.devices["/dev/tty0"] = {4, 0, {0, 0}};
	io.devices["/dev/console"] = {5, ENOTTY, {}};  // a serial console
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_FALSE(what.applied);
	EXPECT_EQ(what.tried, 3);
	EXPECT_EQ(describe(what),
		"/dev/tty: No such device or address; "
		"/dev/tty0: no keyboard took the setting; /dev/console: not a virtual console");
}

TEST(console, deniedsayswhathelps)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, EPERM, {}};  // a virtual console of the user's own
	io.devices["/dev/tty0"] = {-EACCES, 0, {}};
	io.devices["/dev/console"] = {-EACCES, 0, {}};
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_FALSE(what.applied);
	EXPECT_TRUE(io.open_.empty());
	// The advice on root and setcap follows where permission was denied; the missing devices in
	// the next test don't get it.
	EXPECT_EQ(describe(what),
		"/dev/tty: Operation not permitted; "
		"/dev/tty0: Permission denied; /dev/console: Permission denied; "
		"run as root, or grant the executable cap_sys_tty_config with setcap");
}

TEST(console, nodevicesatall)
{
	fakeconsole io;
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_FALSE(what.applied);
	EXPECT_EQ(describe(what),
		"/dev/tty: No such file or directory; "
		"/dev/tty0: No such file or directory; /dev/console: No such file or directory");
}

TEST(console, describecutstofit)
{
	fakeconsole io;
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	char line[16];
	// 16 bytes leave room for 15 characters and the NUL, and the count is of what was written, not
	// of the full text.
	EXPECT_EQ(typra::describe(what, line, sizeof line), 15u);
	EXPECT_STREQ(line, "/dev/tty: No su");
}

}  // namespace
