/*
 * Checks reading, replacing and locating settings files against real files in temporary
 * directories and against tables of environment values. The fixture's helpers use the code under
 * test themselves: files are set up with write_atomic and read back with read_file, so a fault in
 * either can show up in tests of the other. The path tests mostly pass their values as arguments;
 * the one that goes through the environment puts the variable back afterwards.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "linux/io/deadline.h"
#include "linux/io/userfile.h"

namespace {

// A directory of its own for each test, removed after it.
class write_atomic : public testing::Test {
protected:
	void SetUp() override
	{
		// An array, not a pointer to a literal: mkdtemp writes the name it chose over the X's.
		char dir[] = "/tmp/typra-userfileXXXXXX";
		ASSERT_NE(mkdtemp(dir), nullptr);
		dir_ = dir;
	}
	void TearDown() override
	{
		const std::string rm = "rm -rf '" + dir_ + "'";
		ASSERT_EQ(std::system(rm.c_str()), 0);
	}
	std::string at(const char* name) const { return dir_ + "/" + name; }
	static std::string contents(const std::string& path)
	{
		// Files in these tests must stay within 256 bytes; a larger one reads as "(unreadable)",
		// like any other failure.
		char buf[256];
		size_t n = 0;
		return typra::read_file(path.c_str(), buf, sizeof buf, n) == 0 ? std::string(buf, n)
									       : "(unreadable)";
	}
	static void put(const std::string& path, const char* text, mode_t mode)
	{
		ASSERT_EQ(typra::write_atomic(path.c_str(), text, strlen(text)), 0);
		// Set by chmod after the write, so the mode is exact whatever the umask is. A failed
		// assertion here returns from put only, and the calling test goes on.
		ASSERT_EQ(chmod(path.c_str(), mode), 0);
	}
	static mode_t mode(const std::string& path)
	{
		struct stat st = {};
		// lstat, so that a link shows as a link. The type bits are included: callers mask with
		// 07777 to compare permissions alone, and 0 means the path could not be examined.
		return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
	}
	// The names in a directory, sorted: a temporary file left over shows here.
	static std::string names(const std::string& dir)
	{
		// readdir promises no order; the set gives one that can be compared with a fixed string.
		std::set<std::string> found;
		DIR* d = opendir(dir.c_str());
		if (!d)
			return "(no directory)";
		// Skips "." and ".." along with other dot files. A leftover temporary file begins with its
		// target's name, as in "session.conf.typra-PID-0", so it is listed for the targets used
		// here.
		while (const dirent* e = readdir(d))
			if (e->d_name[0] != '.')
				found.insert(e->d_name);
		closedir(d);
		std::string all;
		for (const std::string& name : found)
			all += (all.empty() ? "" : " ") + name;
		return all;
	}
	std::string dir_;
};

TEST_F(write_atomic, replaces_the_whole_file_and_keeps_its_mode)
{
	// 0640 differs from the 0600 a temporary file starts with, so the mode check passes only if
	// the old mode was copied. The old text is longer than the new one, so a tail left behind
	// would show too.
	put(at("session.conf"), "[Keyboard]\ndelay=300\ninterval=40\n", 0640);
	const char text[] = "[Keyboard]\ndelay=500\n";
	EXPECT_EQ(typra::write_atomic(at("session.conf").c_str(), text, sizeof text - 1), 0);
	EXPECT_EQ(contents(at("session.conf")), text);
	EXPECT_EQ(mode(at("session.conf")) & 07777, 0640u);
	EXPECT_EQ(names(dir_), "session.conf");
}

TEST_F(write_atomic, a_link_stays_and_the_file_it_names_is_replaced)
{
	put(at("real.conf"), "old\n", 0600);
	// The link's target is relative, so it has to be resolved from the link's directory, not from
	// the current one.
	ASSERT_EQ(symlink("real.conf", at("session.conf").c_str()), 0);
	EXPECT_EQ(typra::write_atomic(at("session.conf").c_str(), "new\n", 4), 0);
	EXPECT_TRUE(S_ISLNK(mode(at("session.conf"))));
	EXPECT_EQ(contents(at("real.conf")), "new\n");
	EXPECT_EQ(mode(at("real.conf")) & 07777, 0600u);
	EXPECT_EQ(names(dir_), "real.conf session.conf");
}

TEST_F(write_atomic, a_new_file_gets_the_umasks_mode_in_new_private_directories)
{
	// What the umask leaves of 0666, as any new file gets it.
	const int fd = open(at("plain").c_str(), O_WRONLY | O_CREAT, 0666);
	ASSERT_GE(fd, 0);
	close(fd);
	ASSERT_EQ(typra::write_atomic(at("lxqt/deeper/session.conf").c_str(), "x\n", 2), 0);
	EXPECT_EQ(contents(at("lxqt/deeper/session.conf")), "x\n");
	// Compares type and permissions together with those of a file made by a plain open, so the
	// test holds under whatever umask it runs with.
	EXPECT_EQ(mode(at("lxqt/deeper/session.conf")), mode(at("plain")));
	EXPECT_EQ(mode(at("lxqt")) & 07777, 0700u);
	EXPECT_EQ(mode(at("lxqt/deeper")) & 07777, 0700u);
}

// Failures name their errno and leave the directory as it was.
TEST_F(write_atomic, a_failure_leaves_no_temporary_file)
{
	put(at("file"), "kept\n", 0644);
	// A path below a regular file makes the first stat fail with ENOTDIR rather than ENOENT, so
	// the call ends before a directory or temporary file is made.
	EXPECT_EQ(typra::write_atomic(at("file/session.conf").c_str(), "x", 1), ENOTDIR);
	ASSERT_EQ(mkdir(at("session.conf").c_str(), 0755), 0);
	// Here the temporary file is made and written, and only the rename onto a directory fails.
	// This is the case that needs the unlink.
	EXPECT_EQ(typra::write_atomic(at("session.conf").c_str(), "x", 1), EISDIR);
	EXPECT_EQ(names(dir_), "file session.conf");
	EXPECT_EQ(contents(at("file")), "kept\n");
}

// A settings file is read whole, or its size is the cause.
TEST(read_file, whole_or_names_the_cause)
{
	char path[] = "/tmp/typra-readfileXXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "abc", 3), 3);
	close(fd);
	char buf[8];
	// Starts at a value no read here could give, to show that the count is set by the call.
	size_t n = 99;
	// The file fills the buffer exactly: the extra one-byte read must find the end and not report
	// EFBIG.
	EXPECT_EQ(typra::read_file(path, buf, 3, n), 0);
	EXPECT_EQ(n, 3u);
	EXPECT_EQ(std::string(buf, n), "abc");
	// Three bytes against a size of 2 are refused from the file's size, before a byte is read.
	EXPECT_EQ(typra::read_file(path, buf, 2, n), EFBIG);
	unlink(path);
	EXPECT_EQ(typra::read_file(path, buf, sizeof buf, n), ENOENT);
}

// What a hostile or unlucky HOME may hold in place of a settings file: read
// only when it is a regular file, and never waited on.
TEST(read_file, only_a_regular_file_and_never_waits)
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
	// A device that never ends, behind a link that is followed: the type of the file reached
	// decides, not that of the link.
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
		{fifo, typra::links::follow, typra::not_regular},
		{zero, typra::links::follow, typra::not_regular},
		{"/dev/zero", typra::links::follow, typra::not_regular},
		{sub, typra::links::follow, typra::not_regular},
	};
	for (const auto& c : cases) {
		char buf[64];
		size_t n = 0;
		const long long start = typra::now_ms();
		EXPECT_EQ(typra::read_file(c.path.c_str(), buf, sizeof buf, n, c.links), c.error)
			<< c.path;
		// 11 is the length of "[Keyboard]\n". The failing cases are all refused before the first
		// read, so their count stays 0.
		EXPECT_EQ(n, c.error ? 0u : 11u) << c.path;
		// A blocking open of the FIFO would wait for a writer that never comes; the limit is wide
		// enough for a slow machine.
		EXPECT_LT(typra::now_ms() - start, 500) << c.path;
	}
	for (const std::string& p : {plain, fifo, link, zero})
		unlink(p.c_str());
	rmdir(sub.c_str());
	rmdir(dir);
}

TEST(config_path, a_path_that_does_not_fit_is_an_error)
{
	const char* saved = getenv("XDG_CONFIG_HOME");
	// Copied because setenv may invalidate the string getenv returned; after this, saved only
	// tells whether the variable was set.
	const std::string old = saved ? saved : "";
	char path[32];
	setenv("XDG_CONFIG_HOME", "/a/b", 1);
	EXPECT_EQ(typra::config_path("kcminputrc", path, sizeof path), 0);
	EXPECT_STREQ(path, "/a/b/kcminputrc");
	// 28 characters of directory and 11 of "/kcminputrc" make 39, too many for 32 bytes; the path
	// above needs 15 and a terminator.
	setenv("XDG_CONFIG_HOME", "/a/very/long/config/home/dir", 1);
	EXPECT_EQ(typra::config_path("kcminputrc", path, sizeof path), ENAMETOOLONG);
	// An unset variable is restored as unset, not as an empty one.
	if (saved)
		setenv("XDG_CONFIG_HOME", old.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

namespace {

// Where the desktops' files are: XDG_CONFIG_HOME only when absolute (an
// empty or relative one means ~/.config), XDG_CONFIG_DIRS' absolute entries.
TEST(config_from, only_an_absolute_xdg_config_home)
{
	struct {
		const char* config;
		const char* home;
		int error;
		const char* path;
	} const cases[] = {
		{"/x/cfg", "/home/a", 0, "/x/cfg/lxqt/session.conf"},
		{"", "/home/a", 0, "/home/a/.config/lxqt/session.conf"},
		{"rel", "/home/a", 0, "/home/a/.config/lxqt/session.conf"},
		{"./rel", "/home/a", 0, "/home/a/.config/lxqt/session.conf"},
		{nullptr, "/home/a", 0, "/home/a/.config/lxqt/session.conf"},
		{"rel", nullptr, typra::no_home, nullptr},
		{nullptr, "", typra::no_home, nullptr},
	};
	for (const auto& c : cases) {
		char path[256] = "";
		EXPECT_EQ(typra::config_from(
				  c.config, c.home, "lxqt/session.conf", path, sizeof path),
			c.error)
			<< (c.config ? c.config : "(unset)");
		// The cases that expect no_home have no path to compare.
		if (c.path) {
			EXPECT_STREQ(path, c.path) << (c.config ? c.config : "(unset)");
		}
	}
}

TEST(config_dir, the_absolute_entries_in_turn)
{
	struct {
		const char* dirs;
		const char* paths[3];  // entries 0, 1, 2; null: ENOENT
	} const cases[] = {
		{nullptr, {"/etc/xdg/labwc/rc.xml", nullptr, nullptr}},
		{"", {"/etc/xdg/labwc/rc.xml", nullptr, nullptr}},
		{"/a:/b", {"/a/labwc/rc.xml", "/b/labwc/rc.xml", nullptr}},
		{"rel:/b::./c:/d", {"/b/labwc/rc.xml", "/d/labwc/rc.xml", nullptr}},
		{"rel", {nullptr, nullptr, nullptr}},
	};
	for (const auto& c : cases) {
		// Asks one past the last entry as well: with "rel:/b::./c:/d" and i = 2, /b and /d only
		// count i down to 0, and the list ends in ENOENT.
		for (int i = 0; i < 3; ++i) {
			char path[256] = "";
			const int error =
				typra::config_dir(c.dirs, i, "labwc/rc.xml", path, sizeof path);
			EXPECT_EQ(error, c.paths[i] ? 0 : ENOENT)
				<< (c.dirs ? c.dirs : "(unset)") << i;
			if (c.paths[i]) {
				EXPECT_STREQ(path, c.paths[i])
					<< (c.dirs ? c.dirs : "(unset)") << i;
			}
		}
	}
	char small[8];
	// "/a/labwc/rc.xml" is 15 characters, more than 8 bytes can hold.
	EXPECT_EQ(typra::config_dir("/a", 0, "labwc/rc.xml", small, sizeof small), ENAMETOOLONG);
}

}  // namespace
