#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "linux/io/userfile.h"
#include "linux/session/desktop.h"

namespace {

typra::session desktop(const char* value)
{
	typra::session s{};
	s.desktop = value;
	return s;
}

TEST(desktopnamed, matcheswholeentriesofthelist)
{
	EXPECT_TRUE(typra::desktopnamed(desktop("GNOME"), "GNOME"));
	EXPECT_TRUE(typra::desktopnamed(desktop("ubuntu:GNOME"), "GNOME"));
	EXPECT_TRUE(typra::desktopnamed(desktop("GNOME:GNOME-Classic"), "GNOME-Classic"));
	EXPECT_FALSE(typra::desktopnamed(desktop("GNOME-Classic"), "GNOME"));
	EXPECT_FALSE(typra::desktopnamed(desktop("XGNOME:KDEX"), "KDE"));
	EXPECT_FALSE(typra::desktopnamed(desktop("gnome"), "GNOME"));
	EXPECT_TRUE(typra::desktopnamed(desktop("KDE:"), "KDE"));
	EXPECT_FALSE(typra::desktopnamed(desktop(nullptr), "GNOME"));
}

// WAYLAND_DISPLAY, the compositor found -> whether sway may serve it.
struct served {
	const char* waylanddisplay;
	const char* compositor;
	bool sway;
};

TEST(waylandserved, onlyaknownothercompositorrulesitout)
{
	const served table[] = {
		{nullptr, nullptr, true},
		{nullptr, "kwin_wayland", true},  // a stale name off Wayland means nothing
		{"wayland-1", nullptr, true},
		{"wayland-1", "sway", true},
		{"wayland-1", "swayfoo", false},
		{"wayland-1", "kwin_wayland", false},
	};
	for (const served& row : table) {
		typra::session s{};
		s.waylanddisplay = row.waylanddisplay;
		s.compositor = row.compositor;
		EXPECT_EQ(typra::waylandserved(s, typra::swaycomms), row.sway)
			<< (row.waylanddisplay ? row.waylanddisplay : "-") << " "
			<< (row.compositor ? row.compositor : "-");
	}
}

// A settings file is read whole, or its size is the cause.
TEST(readfile, wholeornamesthecause)
{
	char path[] = "/tmp/typra-readfileXXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "abc", 3), 3);
	close(fd);
	char buf[8];
	size_t n = 99;
	EXPECT_EQ(typra::readfile(path, buf, 3, n), 0);
	EXPECT_EQ(n, 3u);
	EXPECT_EQ(std::string(buf, n), "abc");
	EXPECT_EQ(typra::readfile(path, buf, 2, n), EFBIG);
	unlink(path);
	EXPECT_EQ(typra::readfile(path, buf, sizeof buf, n), ENOENT);
}

}  // namespace
