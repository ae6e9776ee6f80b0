/*
 * Checks how the socket's path is built and how the process name is looked up through it. The path
 * cases call wayland_socket directly; the lookup cases go through a fake_peer, whose calls list
 * shows what was asked and in what order. Failures are checked for their code and for where the
 * lookup stopped.
 */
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
	const char* runtime_dir;
	const char* display;
	int error;
	const char* path;
};

// Too long for the 108-byte path: 15 + 120 + 1 = 136. Defined ahead of the table, which keeps its
// c_str() pointer.
const std::string long_name(120, 'w');

const place wayland_socket_cases[] = {
	{"/run/user/1000", "wayland-0", 0, "/run/user/1000/wayland-0"},
	{"/run/user/1000", "/tmp/w/wayland-1", 0, "/tmp/w/wayland-1"},
	{nullptr, "/tmp/w/wayland-1", 0, "/tmp/w/wayland-1"},
	{nullptr, "wayland-0", typra::no_runtime_dir, ""},
	{"/run/user/1000", long_name.c_str(), ENAMETOOLONG, ""},
};

class wayland_socket_test : public testing::TestWithParam<place> {};

TEST_P(wayland_socket_test, under_runtime_dir_unless_absolute)
{
	const place& row = GetParam();
	char path[108] = "";
	EXPECT_EQ(typra::wayland_socket(row.runtime_dir, row.display, path, sizeof path), row.error)
		<< row.display;
	// The path is compared on success alone, so the last column of a failing row is not read.
	if (row.error == 0) {
		EXPECT_STREQ(path, row.path);
	}
}

INSTANTIATE_TEST_SUITE_P(table, wayland_socket_test, testing::ValuesIn(wayland_socket_cases));

TEST(find_compositor, the_listeners_name_through_its_pid)
{
	fake_peer io;
	io.pid = 4242;
	char name[16] = "";
	EXPECT_EQ(typra::find_compositor(io, "/run/user/7", "wayland-0", name, sizeof name), 0);
	EXPECT_STREQ(name, "kwin_wayland");
	EXPECT_EQ(io.calls, (std::vector<std::string>{"peer /run/user/7/wayland-0", "comm 4242"}));
}

// What the system said -> what find_compositor returns, and what it asked.
struct lookup {
	int pid;
	int comm_error;
	int error;
	size_t calls;
};

// A negative pid is the fake's way to make peer() fail with that errno. One call means that comm
// was not reached, two that the process was known but its name could not be read.
const lookup find_compositor_cases[] = {
	{-ECONNREFUSED, 0, ECONNREFUSED, 1}, {-ENOENT, 0, ENOENT, 1},
	{0, 0, typra::no_pid, 1},  // another pid namespace
	{99, ENOENT, ENOENT, 2},   // gone meanwhile
};

class find_compositor_test : public testing::TestWithParam<lookup> {};

TEST_P(find_compositor_test, failures_say_why)
{
	const lookup& row = GetParam();
	fake_peer io;
	io.pid = row.pid;
	io.comm_error = row.comm_error;
	char name[16] = "";
	EXPECT_EQ(typra::find_compositor(io, "/r", "w", name, sizeof name), row.error) << row.pid;
	EXPECT_EQ(io.calls.size(), row.calls) << row.pid;
}

INSTANTIATE_TEST_SUITE_P(table, find_compositor_test, testing::ValuesIn(find_compositor_cases));

TEST(find_compositor, no_runtime_dir_asks_nothing)
{
	// The path can't be built without a directory, so the lookup returns before it touches io or
	// name.
	fake_peer io;
	char name[16];
	EXPECT_EQ(
		typra::find_compositor(io, nullptr, "w", name, sizeof name), typra::no_runtime_dir);
	EXPECT_TRUE(io.calls.empty());
}

}  // namespace
