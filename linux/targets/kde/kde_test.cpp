/*
 * Checks the KDE target's helpers: the change signal against bytes made by GLib, the rate's text
 * against a table, and the search for system locks against real folders. The lock tests run inside
 * a fresh temporary folder that is also the working directory, so a relative entry would find a
 * file if the code followed it. Table strings write that folder as D, and at() puts the real path
 * into both the input and the expected line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "linux/io/dbus.h"
#include "linux/targets/kde/kde.h"
#include "tests/fakes/hex.h"

namespace {

// Expected bytes from GLib itself: GDBusMessage.to_blob().
TEST(kde, the_notification_is_kconfigs_signal)
{
	uint8_t body[256];
	const size_t body_size = typra::kde_notify_body(body, sizeof body);
	const typra::dbus_call c = {typra::dbus_signal, nullptr, "/kcminputrc",
		"org.kde.kconfig.notify", "ConfigChanged", "a{saay}", body, body_size};
	uint8_t out[512];
	// The expected bytes hold for exactly these arguments, the 2 included.
	const size_t n = typra::dbus_message(c, 2, out, sizeof out);
	// Header and body are compared whole: D-Bus values carry no names, so one wrong pad or length
	// would shift all that follows it.
	EXPECT_EQ(std::vector<uint8_t>(out, out + n),
		hex("6c04010149000000020000005e00000001016f000b0000002f6b636d696e707574726300000000"
		    "00"
		    "02017300160000006f72672e6b64652e6b636f6e6669672e6e6f7469667900000801670007617b"
		    "73"
		    "6161797d00000000030173000d000000436f6e6669674368616e67656400000041000000000000"
		    "00"
		    "080000004b6579626f617264000000002d0000000b00000052657065617444656c6179000a0000"
		    "00"
		    "526570656174526174650000090000004b6579526570656174"));
}

struct rate_text {
	int tenths;
	const char* text;
};

// Whole rates must come out with no ".0". For the others one digit follows the point: 109 / 10 is
// 10 and 109 % 10 is 9, so "10.9".
const rate_text kde_rate_cases[] = {{300, "30"}, {20, "2"}, {267, "26.7"}, {109, "10.9"}};

class kde_rate_test : public testing::TestWithParam<rate_text> {};

TEST_P(kde_rate_test, the_rate_is_the_at_tables_a_second)
{
	const rate_text& c = GetParam();
	char out[16];
	typra::kde_rate(c.tenths, out, sizeof out);
	EXPECT_STREQ(out, c.text);
}

INSTANTIATE_TEST_SUITE_P(table, kde_rate_test, testing::ValuesIn(kde_rate_cases));

// System folders as KWin's KConfig reads them before the user's file: each
// case's folders hold kcminputrc files (null: none); dirs names them as
// XDG_CONFIG_DIRS would, D the fixture folder.
struct system_case {
	const char* name;
	const char* dirs;
	const char* a;    // D/a/kcminputrc
	const char* b;    // D/b/kcminputrc
	const char* why;  // the line, D for the folder; null: nothing locks
};

// In "second_folder" D/none doesn't exist and D/a holds no file, so the search has to pass both
// and still find the lock in D/b.
const system_case system_cases[] = {
	{"group", "D/a", "[Keyboard][$i]\nRepeatRate=2\n", nullptr,
		"D/a/kcminputrc marks [Keyboard] immutable ([$i]): KWin ignores the user's lines; "
		"left alone"},
	{"key", "D/a", "[Keyboard]\nRepeatDelay=600\nRepeatRate[$i]=2\n", nullptr,
		"D/a/kcminputrc marks [Keyboard] RepeatRate immutable ([$i]): KWin ignores the "
		"user's "
		"lines; left alone"},
	{"file", "D/a", "[$i]\n[Mouse]\nX=1\n", nullptr,
		"D/a/kcminputrc is marked immutable ([$i] before its groups): KWin ignores the "
		"user's "
		"lines; left alone"},
	// Defaults the user's lines override.
	{"defaults", "D/a", "[Keyboard]\nRepeatRate=2\nKeyRepeat=accent\n", nullptr, nullptr},
	{"other_group", "D/a", "[Mouse][$i]\nX=1\n[Keyboard]\nRepeatRate=2\n", nullptr, nullptr},
	{"other_key", "D/a", "[Keyboard]\nNumLock[$i]=0\n", nullptr, nullptr},
	{"second_folder", "D/none:D/a:D/b", nullptr, "[Keyboard]\nKeyRepeat[$i]=false\n",
		"D/b/kcminputrc marks [Keyboard] KeyRepeat immutable ([$i]): KWin ignores the "
		"user's "
		"lines; left alone"},
	{"empty_entries", "::D/a:", "[Keyboard][$i]\n", nullptr,
		"D/a/kcminputrc marks [Keyboard] immutable ([$i]): KWin ignores the user's lines; "
		"left alone"},
	// Run from D: a relative entry would find a/kcminputrc.
	{"relative", "a:D/b", "[Keyboard][$i]\n", "[Keyboard]\n", nullptr},
};

class system_test : public testing::TestWithParam<system_case> {
protected:
	void SetUp() override
	{
		// An array, not a pointer to a literal, because mkdtemp writes the real name over the X's.
		char dir[] = "/tmp/typra-kdeXXXXXX";
		ASSERT_NE(mkdtemp(dir), nullptr);
		dir_ = dir;
		// Saved before the chdir below, so that TearDown can go back.
		ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
		ASSERT_EQ(chdir(dir), 0);
	}
	void TearDown() override
	{
		// Goes back first, so the tests that follow don't run in a folder that has been removed.
		ASSERT_EQ(chdir(cwd_), 0);
		const std::string rm = "rm -rf '" + dir_ + "'";
		ASSERT_EQ(std::system(rm.c_str()), 0);
	}
	// Makes the folder even when text is null, which gives an entry that exists but holds no file.
	// Call it once for each sub: mkdir fails on a folder already there.
	void put(const char* sub, const char* text)
	{
		const std::string d = dir_ + "/" + sub;
		ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
		if (!text)
			return;
		std::ofstream f(d + "/kcminputrc", std::ios::binary);
		f << text;
		// Closed before the check, so that an error in flushing the last bytes is seen too.
		f.close();
		ASSERT_TRUE(f.good()) << d;
	}
	// s with each D the fixture folder.
	std::string at(const char* s) const
	{
		std::string out;
		// Every capital D is replaced, so a string passed through here can't name RepeatDelay; the
		// expected lines name RepeatRate and KeyRepeat instead.
		for (; *s; ++s)
			out += *s == 'D' ? dir_ : std::string(1, *s);
		return out;
	}
	std::string dir_;
	char cwd_[4096] = "";
};

TEST_P(system_test, a_system_file_that_locks_the_keys_refuses)
{
	const system_case& c = GetParam();
	put("a", c.a);
	put("b", c.b);
	char detail[512] = "untouched";
	// The temporary string from at() lives until the end of this statement, long enough for the
	// call to use its c_str().
	const bool locked = typra::kde_system_lock(at(c.dirs).c_str(), detail, sizeof detail);
	EXPECT_EQ(locked, c.why != nullptr);
	// When nothing locks, the contents of detail are left open.
	if (c.why) {
		EXPECT_EQ(std::string(detail), at(c.why));
	}
}

INSTANTIATE_TEST_SUITE_P(table, system_test, testing::ValuesIn(system_cases),
	[](const testing::TestParamInfo<system_case>& i) { return std::string(i.param.name); });

// KConfig reads a file that large; typra can't tell what it locks.
TEST_F(system_test, a_system_file_too_large_to_read_refuses)
{
	put("a", nullptr);
	// 70009 bytes that lock nothing if read, so only the size can make the call return true. It
	// must stay above the most typra reads from such a file.
	const std::string big = "[Mouse]\n" + std::string(70000, '#') + "\n";
	put("b", big.c_str());
	char detail[512];
	EXPECT_TRUE(typra::kde_system_lock(at("D/a:D/b").c_str(), detail, sizeof detail));
	EXPECT_EQ(std::string(detail), at("D/b/kcminputrc: larger than typra reads, so whether it "
					  "makes [Keyboard] immutable is not known; left alone"));
}

}  // namespace
