#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "linux/io/deadline.h"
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

// What a hostile or unlucky HOME may hold in place of a settings file: read
// only when it is a regular file, and never waited on.
TEST(readfile, onlyaregularfileandneverwaits)
{
	char dir[] = "/tmp/typra-userfileXXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string base = dir;
	const std::string plain = base + "/plain", fifo = base + "/fifo", link = base + "/link",
			  zero = base + "/zero", sub = base + "/sub";
	const int fd = open(plain.c_str(), O_WRONLY | O_CREAT, 0600);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "[Keyboard]\n", 11), 11);
	close(fd);
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
	ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
	ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
	const struct {
		std::string path;
		typra::links links;
		int error;
	} cases[] = {
		{plain, typra::links::refuse, 0},
		{link, typra::links::follow, 0},
		{link, typra::links::refuse, ELOOP},
		{fifo, typra::links::follow, typra::notregular},
		{zero, typra::links::follow, typra::notregular},
		{"/dev/zero", typra::links::follow, typra::notregular},
		{sub, typra::links::follow, typra::notregular},
	};
	for (const auto& c : cases) {
		char buf[64];
		size_t n = 0;
		const long long start = typra::nowms();
		EXPECT_EQ(typra::readfile(c.path.c_str(), buf, sizeof buf, n, c.links), c.error)
			<< c.path;
		EXPECT_EQ(n, c.error ? 0u : 11u) << c.path;
		EXPECT_LT(typra::nowms() - start, 500) << c.path;
	}
	for (const std::string& p : {plain, fifo, link, zero})
		unlink(p.c_str());
	rmdir(sub.c_str());
	rmdir(dir);
}

TEST(configpath, apaththatdoesnotfitisanerror)
{
	const char* saved = getenv("XDG_CONFIG_HOME");
	const std::string old = saved ? saved : "";
	char path[32];
	setenv("XDG_CONFIG_HOME", "/a/b", 1);
	EXPECT_EQ(typra::configpath("kcminputrc", path, sizeof path), 0);
	EXPECT_STREQ(path, "/a/b/kcminputrc");
	setenv("XDG_CONFIG_HOME", "/a/very/long/config/home/dir", 1);
	EXPECT_EQ(typra::configpath("kcminputrc", path, sizeof path), ENAMETOOLONG);
	if (saved)
		setenv("XDG_CONFIG_HOME", old.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
