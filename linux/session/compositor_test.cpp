#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "linux/io/peeriofake.h"
#include "linux/session/compositor.h"

namespace {

// XDG_RUNTIME_DIR, WAYLAND_DISPLAY -> the socket libwayland would use.
struct place {
	const char* runtimedir;
	const char* display;
	int error;
	const char* path;
};

const std::string longname(120, 'w');

const place waylandsocketcases[] = {
	{"/run/user/1000", "wayland-0", 0, "/run/user/1000/wayland-0"},
	{"/run/user/1000", "/tmp/w/wayland-1", 0, "/tmp/w/wayland-1"},
	{nullptr, "/tmp/w/wayland-1", 0, "/tmp/w/wayland-1"},
	{nullptr, "wayland-0", typra::noruntimedir, ""},
	{"/run/user/1000", longname.c_str(), ENAMETOOLONG, ""},
};

class waylandsockettest : public testing::TestWithParam<place> {};

TEST_P(waylandsockettest, underruntimedirunlessabsolute)
{
	const place& row = GetParam();
	char path[108] = "";
	EXPECT_EQ(typra::waylandsocket(row.runtimedir, row.display, path, sizeof path), row.error)
		<< row.display;
	if (row.error == 0) {
		EXPECT_STREQ(path, row.path);
	}
}

INSTANTIATE_TEST_SUITE_P(table, waylandsockettest, testing::ValuesIn(waylandsocketcases));

TEST(findcompositor, thelistenersnamethroughitspid)
{
	fakepeer io;
	io.pid = 4242;
	char name[16] = "";
	EXPECT_EQ(typra::findcompositor(io, "/run/user/7", "wayland-0", name, sizeof name), 0);
	EXPECT_STREQ(name, "kwin_wayland");
	EXPECT_EQ(io.calls, (std::vector<std::string>{"peer /run/user/7/wayland-0", "comm 4242"}));
}

// What the system said -> what findcompositor returns, and what it asked.
struct lookup {
	int pid;
	int commerror;
	int error;
	size_t calls;
};

const lookup findcompositorcases[] = {
	{-ECONNREFUSED, 0, ECONNREFUSED, 1}, {-ENOENT, 0, ENOENT, 1},
	{0, 0, typra::nopid, 1},  // another pid namespace
	{99, ENOENT, ENOENT, 2},  // gone meanwhile
};

class findcompositortest : public testing::TestWithParam<lookup> {};

TEST_P(findcompositortest, failuressaywhy)
{
	const lookup& row = GetParam();
	fakepeer io;
	io.pid = row.pid;
	io.commerror = row.commerror;
	char name[16] = "";
	EXPECT_EQ(typra::findcompositor(io, "/r", "w", name, sizeof name), row.error) << row.pid;
	EXPECT_EQ(io.calls.size(), row.calls) << row.pid;
}

INSTANTIATE_TEST_SUITE_P(table, findcompositortest, testing::ValuesIn(findcompositorcases));

TEST(findcompositor, noruntimedirasksnothing)
{
	fakepeer io;
	char name[16];
	EXPECT_EQ(typra::findcompositor(io, nullptr, "w", name, sizeof name), typra::noruntimedir);
	EXPECT_TRUE(io.calls.empty());
}

}  // namespace
