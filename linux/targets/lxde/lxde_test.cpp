/*
 * Checks the session name taken from a NUL-separated argument list, then the whole rewrite of
 * desktop.conf. The rewrite tests share a fixture that makes a temporary folder and names it as
 * XDG_CONFIG_HOME in a fake environment, so the user's file is a real one on disk while the
 * system's files and the process arguments come from the fake. A test places its files, calls
 * apply(), then compares what is on disk, the message in detail_ or the system paths asked for.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kbdservice/setting.h"
#include "linux/io/rewriteiofake.h"
#include "linux/session/session.h"
#include "linux/targets/lxde/lxde.h"
#include "linux/targets/lxde/lxdeiofake.h"
#include "tests/fakes/desktops.h"

namespace {

// lxsession's arguments, as /proc/PID/cmdline holds them (spaces for the
// NULs) -> the session whose folder it reads; null: none typra writes.
TEST(lxde_session, as_goption_reads_lxsessions_arguments)
{
	struct {
		const char* args;
		const char* name;
	} const cases[] = {
		{"lxsession", "LXDE"},
		{"/usr/bin/lxsession -s LXDE -e LXDE", "LXDE"},
		{"lxsession -s LXDE-pi -e LXDE", "LXDE-pi"},
		{"lxsession -sLubuntu", "Lubuntu"},
		{"lxsession --session=Lubuntu", "Lubuntu"},
		{"lxsession --session Lubuntu -e LXDE", "Lubuntu"},
		{"lxsession -s A -s B", "B"},
		// Another option's value is no session.
		{"lxsession -e -s", "LXDE"},
		{"lxsession --de -s", "LXDE"},
		{"lxsession -c -s -s X", "X"},
		{"lxsession -- -s X", "LXDE"},
		{"lxsession -n -a -r", "LXDE"},
		{"lxsession -s", "LXDE"},
		{"lxsession -s ../x", nullptr},
		{"lxsession -s ..", nullptr},
		{"lxsession --session=", nullptr},
	};
	for (const auto& c : cases) {
		std::string args = c.args;
		for (char& ch : args)
			if (ch == ' ')
				ch = '\0';
		// lxde_session stops at an argument with no NUL after it, so without this one the last is
		// dropped: "lxsession -sLubuntu" would give LXDE.
		args += '\0';
		char name[64] = "unset";
		const char* got = typra::lxde_session(args.data(), args.size(), name, sizeof name);
		EXPECT_STREQ(got, c.name) << c.args;
	}
}

// A file that can't be opened gives "" just as an empty one does, so the tests that need a file to
// be absent call stat().
std::string slurp(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

class lxde_target : public testing::Test {
protected:
	void SetUp() override
	{
		char dir[] = "/tmp/typra-lxdeXXXXXX";
		// mkdtemp writes the real name over the X's, so dir has to be a writable array.
		ASSERT_NE(mkdtemp(dir), nullptr);
		dir_ = dir;
		io_.vars["XDG_CONFIG_HOME"] = dir_;
		io_.vars["HOME"] = "/nonexistent";
		known().into(s_);
	}
	void TearDown() override
	{
		const std::string rm = "rm -rf '" + dir_ + "'";
		ASSERT_EQ(std::system(rm.c_str()), 0);
	}
	std::string conf(const char* session = "LXDE") const
	{
		return dir_ + "/lxsession/" + session + "/desktop.conf";
	}
	void mine(const std::string& text, const char* session = "LXDE") const
	{
		const std::string folder = dir_ + "/lxsession/" + session;
		ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
		std::ofstream(conf(session)) << text;
	}
	// 0x0100 decodes to a delay of 500 ms and a period of 33 ms, hence Delay=500 and Interval=33
	// where a test passes no param.
	bool apply(uint16_t param = 0x0100)
	{
		return typra::lxde_apply(
			io_, files_, s_, typra::decode(param), detail_, sizeof detail_);
	}
	std::string dir_;
	fake_lxde io_;
	fake_rewrite files_;
	typra::session s_{};
	char detail_[512] = "";
};

const char* const system_conf =
	"[Session]\nwindow_manager=openbox-lxde\n\n[Keyboard]\nDelay=500\nInterval=30\n";
const char* const system_fast =
	"[Session]\nwindow_manager=openbox-lxde\n\n[Keyboard]\nDelay=500\nInterval=33\n";

TEST_F(lxde_target, the_users_file_keeps_every_other_byte)
{
	mine("# mine\n[GTK]\nsNet/ThemeName=Clearlooks\n[Keyboard]\nDelay = 300\nInterval=25\n"
	     "Beep=1\n\n[Mouse]\nLeftHanded=0\n");
	// 0x011F keeps the delay of 500 but has a period of 500 too; "Delay = " keeps its spaces,
	// since only the value's bytes are replaced.
	ASSERT_TRUE(apply(0x011F)) << detail_;
	EXPECT_EQ(slurp(conf()), "# mine\n[GTK]\nsNet/ThemeName=Clearlooks\n[Keyboard]\nDelay = "
				 "500\nInterval=500\nBeep=1\n\n[Mouse]\nLeftHanded=0\n");
	// The system's is not looked at while the user has one.
	EXPECT_EQ(io_.asked, "");
}

// No file of the user's: the system's it stood in for, as lxsession looks
// it up.
TEST_F(lxde_target, a_new_file_starts_from_the_systems)
{
	struct {
		const char* name;
		const char* dirs;  // XDG_CONFIG_DIRS
		const char* at;    // where the system's is
		const char* made;  // the user's file then
		const char* asked;
	} const cases[] = {
		{"unset", "", "/etc/xdg", system_fast, " /etc/xdg/lxsession/LXDE/desktop.conf"},
		{"given", "/a:/b", "/b", system_fast,
			" /a/lxsession/LXDE/desktop.conf /b/lxsession/LXDE/desktop.conf"},
		{"relative_skipped", "b:/c", "b", "[Keyboard]\nDelay=500\nInterval=33\n",
			" /c/lxsession/LXDE/desktop.conf"},
		{"given_not_etc", "/a", "/etc/xdg", "[Keyboard]\nDelay=500\nInterval=33\n",
			" /a/lxsession/LXDE/desktop.conf"},
		{"none", "", "/nowhere", "[Keyboard]\nDelay=500\nInterval=33\n",
			" /etc/xdg/lxsession/LXDE/desktop.conf"},
	};
	for (const auto& c : cases) {
		// The file an earlier case made would count as the user's own, and the system's would not
		// be read.
		remove(conf().c_str());
		io_.vars["XDG_CONFIG_DIRS"] = c.dirs;
		// One system file per case: at /b it is found after /a has none, but at the relative b it
		// must not be asked for, and the result is [Keyboard] alone.
		io_.files = {{std::string(c.at) + "/lxsession/LXDE/desktop.conf", system_conf}};
		io_.asked.clear();
		EXPECT_TRUE(apply()) << c.name << ": " << detail_;
		EXPECT_EQ(slurp(conf()), c.made) << c.name;
		EXPECT_EQ(io_.asked, c.asked) << c.name;
	}
}

TEST_F(lxde_target, a_system_file_gkeyfile_fails_on_is_not_copied)
{
	io_.files = {{"/etc/xdg/lxsession/LXDE/desktop.conf", "[Keyboard]\nDelay=1\n;x\n"}};
	ASSERT_TRUE(apply()) << detail_;
	EXPECT_EQ(slurp(conf()), "[Keyboard]\nDelay=500\nInterval=33\n");
}

TEST_F(lxde_target, a_file_glib_fails_on_is_left_alone)
{
	const std::string bad = "[Keyboard]\nDelay=300\nInterval=25\n;mine\n";
	mine(bad);
	EXPECT_FALSE(apply());
	EXPECT_EQ(std::string(detail_),
		conf() + " line 4 is no group, key or comment as GLib reads them; typra changes "
			 "nothing in it; lxsession sets the repeat it holds when it starts");
	EXPECT_EQ(slurp(conf()), bad);
}

// Found running, lxsession's own session names the folder.
TEST_F(lxde_target, the_session_lxsession_was_started_with)
{
	// lxde_apply reads the arguments only with leaders nonzero and leader above 0; otherwise the
	// name stays LXDE.
	s_.desktops = s_.leaders = bit(typra::lxde_target);
	s_.leader = 42;
	// The length is given because a plain literal would end at its first NUL: 10 + 3 + 8 + 3 + 5 =
	// 29 bytes, the last NUL included.
	io_.args[42] = std::string("lxsession\0-s\0LXDE-pi\0-e\0LXDE\0", 29);
	mine("[Keyboard]\nDelay=300\nInterval=25\n", "LXDE-pi");
	ASSERT_TRUE(apply()) << detail_;
	EXPECT_EQ(slurp(conf("LXDE-pi")), "[Keyboard]\nDelay=500\nInterval=33\n");
	struct stat st = {};
	EXPECT_NE(stat(conf().c_str(), &st), 0);
	io_.args[42] = std::string("lxsession\0-s\0..\0", 16);
	EXPECT_FALSE(apply());
	EXPECT_STREQ(
		detail_, "lxsession's session name is no folder's name; typra changes nothing");
}

TEST_F(lxde_target, another_user_session_is_left_alone)
{
	// The owner is checked before a path is built, so the refusal leaves no desktop.conf behind.
	s_.owner = 1000;
	s_.owner_name = "alice";
	EXPECT_FALSE(apply());
	EXPECT_STREQ(detail_, "the session belongs to alice; run typra as alice, without sudo");
	struct stat st = {};
	EXPECT_NE(stat(conf().c_str(), &st), 0);
}

}  // namespace
