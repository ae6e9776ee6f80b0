/*
 * Checks how typra decides which desktops serve a session, whom the session belongs to, and how it
 * finds and reads a user's settings files. desktopnamed() and finddesktops() are fed hand-built
 * sessions, with the result of the latter compared as a mask of desktop bits. The file tests work
 * on real files, links and a FIFO under /tmp and remove them at the end, and the configpath() test
 * changes XDG_CONFIG_HOME for the process and puts it back.
 */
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
	s.currentdesktop = value;
	return s;
}

TEST(desktopnamed, matcheswholeentriesofthelist)
{
	EXPECT_TRUE(typra::desktopnamed(desktop("GNOME"), "GNOME"));
	EXPECT_TRUE(typra::desktopnamed(desktop("ubuntu:GNOME"), "GNOME"));
	EXPECT_TRUE(typra::desktopnamed(desktop("GNOME:GNOME-Classic"), "GNOME-Classic"));
	EXPECT_FALSE(typra::desktopnamed(desktop("GNOME-Classic"), "GNOME"));
	// KDEX starts with KDE right after a colon, so this fails when the end of an entry isn't
	// checked as well as its start.
	EXPECT_FALSE(typra::desktopnamed(desktop("XGNOME:KDEX"), "KDE"));
	EXPECT_FALSE(typra::desktopnamed(desktop("gnome"), "GNOME"));
	// A trailing colon leaves an empty last entry, which must not spoil the match before it.
	EXPECT_TRUE(typra::desktopnamed(desktop("KDE:"), "KDE"));
	EXPECT_FALSE(typra::desktopnamed(desktop(nullptr), "GNOME"));
}

// Written with typra:: because up to here a plain desktop is the helper function above; the using
// declaration comes after it.
constexpr unsigned bit(typra::desktop d)
{
	return typra::desktopbit(d);
}
using typra::desktop;

// What readsession saw -> the desktops it says serve the session.
struct seen {
	const char* name;
	const char* display;
	const char* wayland;
	const char* compositor;
	const char* current;  // XDG_CURRENT_DESKTOP
	const char* swaysock;
	// A mask made with bit(), like the expected result.
	unsigned bus;  // the desktops whose service is on the bus
	unsigned desktops;
};

void PrintTo(const seen& row, std::ostream* os)
{
	*os << row.name;
}

// In front of :: the compiler looks for types and namespaces and passes over functions, so
// desktop::gnome is the enumerator although desktop() is also in scope. It stands before the
// table, whose rows use it.
const unsigned gnome = bit(desktop::gnome);
// The sources rank as the rows show. In variableoverbus the variable says MATE while the bus has
// GNOME's service, and the result is the MATE bit alone; in x11bybus the variable is unset, so KDE
// comes from the bus.
const seen seencases[] = {
	{"nothing", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0},
	// On Wayland the socket's server decides, whatever the variable.
	{"mutterunset", nullptr, "w", "mutter", nullptr, nullptr, 0, gnome},
	{"mutterlowercase", nullptr, "w", "mutter", "gnome", nullptr, 0, gnome},
	{"gnomeshell", nullptr, "w", "gnome-shell", "ubuntu:GNOME", nullptr, 0, gnome},
	{"phoc", nullptr, "w", "phoc", "Phosh:GNOME", nullptr, 0, bit(desktop::phosh)},
	{"kwin", nullptr, "w", "kwin_wayland", nullptr, nullptr, 0, bit(desktop::kde)},
	{"labwc", nullptr, "w", "labwc", "labwc:wlroots", nullptr, 0, bit(desktop::labwc)},
	{"sway", nullptr, "w", "sway", nullptr, "/s", 0, bit(desktop::sway)},
	{"swaynosock", nullptr, "w", "sway", nullptr, nullptr, 0, 0},
	{"gnomeinheritedintosway", nullptr, "w", "sway", "GNOME", "/s", 0, bit(desktop::sway)},
	{"kdeinheritedintoweston", nullptr, "w", "weston", "KDE", nullptr, 0, 0},
	{"swaysockunderweston", nullptr, "w", "weston", nullptr, "/s", 0, 0},
	{"busnotaskedonwayland", nullptr, "w", "weston", nullptr, nullptr, gnome, 0},
	// The socket's server unknown: the variable, as a list of whole names.
	{"unfoundgnome", nullptr, "w", nullptr, "GNOME", nullptr, 0, gnome},
	{"unfoundsway", nullptr, "w", nullptr, nullptr, "/s", 0, bit(desktop::sway)},
	{"unfoundlowercase", nullptr, "w", nullptr, "gnome", nullptr, 0, 0},
	// Off Wayland: the variable, else the bus.
	{"x11gnome", ":0", nullptr, nullptr, "GNOME", nullptr, 0, gnome},
	{"x11xfce", ":0", nullptr, nullptr, "XFCE", nullptr, 0, bit(desktop::xfce)},
	{"x11cinnamon", ":0", nullptr, nullptr, "X-Cinnamon", nullptr, 0, bit(desktop::cinnamon)},
	{"x11mate", ":0", nullptr, nullptr, "MATE", nullptr, 0, bit(desktop::mate)},
	{"x11lxqt", ":0", nullptr, nullptr, "LXQt", nullptr, 0, bit(desktop::lxqt)},
	{"x11flashback", ":0", nullptr, nullptr, "GNOME-Flashback", nullptr, 0, 0},
	{"x11stale", ":0", nullptr, nullptr, nullptr, "/s", 0, 0},
	{"x11bybus", ":0", nullptr, nullptr, nullptr, nullptr, bit(desktop::kde),
		bit(desktop::kde)},
	{"variableoverbus", ":0", nullptr, nullptr, "MATE", nullptr, gnome, bit(desktop::mate)},
	{"sshbybus", nullptr, nullptr, nullptr, nullptr, nullptr, gnome, gnome},
	{"swaysockalone", nullptr, nullptr, nullptr, nullptr, "/s", 0, bit(desktop::sway)},
};

class finddesktopstest : public testing::TestWithParam<seen> {};

TEST_P(finddesktopstest, whatservesthesessionoveritsvariables)
{
	const seen& row = GetParam();
	typra::session s{};
	s.display = row.display;
	s.waylanddisplay = row.wayland;
	s.compositor = row.compositor;
	s.currentdesktop = row.current;
	s.swaysock = row.swaysock;
	// Has to be filled in before the call like the other fields, since finddesktops() is given
	// nothing but the session.
	s.busdesktops = row.bus;
	EXPECT_EQ(typra::finddesktops(s), row.desktops);
}

INSTANTIATE_TEST_SUITE_P(table, finddesktopstest, testing::ValuesIn(seencases),
	[](const testing::TestParamInfo<seen>& info) { return info.param.name; });

TEST(foreignsession, namestheownerandwhattodo)
{
	typra::session s{};
	// The text is a marker: a session that isn't foreign must leave the buffer as it was.
	char detail[128] = "untouched";
	EXPECT_FALSE(typra::foreignsession(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "untouched");
	s.owner = 1000;
	s.ownername = "alice";
	ASSERT_TRUE(typra::foreignsession(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "the session belongs to alice; run typra as alice, without sudo");
	// Without a name the message falls back on the number, in both places where the name would
	// stand.
	s.ownername = nullptr;
	ASSERT_TRUE(typra::foreignsession(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "the session belongs to 1000; run typra as 1000, without sudo");
	// Root's session counts as foreign too, so an owner of 0 must not be read as no owner.
	s.owner = 0;
	s.ownername = "root";
	EXPECT_TRUE(typra::foreignsession(s, detail, sizeof detail));
}

// A settings file is read whole, or its size is the cause.
TEST(readfile, wholeornamesthecause)
{
	// An array and not a pointer to a literal, because mkstemp writes the real name over the X's.
	char path[] = "/tmp/typra-readfileXXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "abc", 3), 3);
	close(fd);
	char buf[8];
	// A wrong starting value, so that the check for 3 proves readfile() sets the size.
	size_t n = 99;
	// A limit of 3 for a file of 3 bytes is enough: no room is needed for a NUL, and the text is
	// built from n for that reason. With a limit of 2 the result is EFBIG and not the first two
	// bytes.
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
	// The same link is listed twice: followed it reads the plain file, refused it gives ELOOP. The
	// others test the type of what was opened, also behind a link, as with zero.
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
		// Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no
		// end. The time limit turns a slow refusal into a failure, though a true hang would stall
		// the test itself.
		const long long start = typra::nowms();
		EXPECT_EQ(typra::readfile(c.path.c_str(), buf, sizeof buf, n, c.links), c.error)
			<< c.path;
		// The 11 is the length of "[Keyboard]" and its line ending; a refused file must report 0
		// bytes.
		EXPECT_EQ(n, c.error ? 0u : 11u) << c.path;
		EXPECT_LT(typra::nowms() - start, 500) << c.path;
	}
	for (const std::string& p : {plain, fifo, link, zero})
		unlink(p.c_str());
	// The directories go last and from the inside out, as rmdir takes only empty ones.
	rmdir(sub.c_str());
	rmdir(dir);
}

TEST(configpath, apaththatdoesnotfitisanerror)
{
	const char* saved = getenv("XDG_CONFIG_HOME");
	// Copied because setenv may invalidate the pointer that getenv gave; after this, saved serves
	// only to tell set from unset.
	const std::string old = saved ? saved : "";
	char path[32];
	setenv("XDG_CONFIG_HOME", "/a/b", 1);
	EXPECT_EQ(typra::configpath("kcminputrc", path, sizeof path), 0);
	EXPECT_STREQ(path, "/a/b/kcminputrc");
	// 28 characters of directory, a slash and the 10 of kcminputrc make 39, too many for the 32
	// bytes; the first path needs 15 and a NUL.
	setenv("XDG_CONFIG_HOME", "/a/very/long/config/home/dir", 1);
	EXPECT_EQ(typra::configpath("kcminputrc", path, sizeof path), ENAMETOOLONG);
	if (saved)
		setenv("XDG_CONFIG_HOME", old.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
