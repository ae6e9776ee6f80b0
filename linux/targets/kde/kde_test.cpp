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
TEST(kde, thenotificationiskconfigssignal)
{
	uint8_t body[256];
	const size_t bodysize = typra::kdenotifybody(body, sizeof body);
	const typra::dbuscall c = {typra::dbussignal, nullptr, "/kcminputrc",
		"org.kde.kconfig.notify", "ConfigChanged", "a{saay}", body, bodysize};
	uint8_t out[512];
	const size_t n = typra::dbusmessage(c, 2, out, sizeof out);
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

struct ratetext {
	int tenths;
	const char* text;
};

const ratetext kderatecases[] = {{300, "30"}, {20, "2"}, {267, "26.7"}, {109, "10.9"}};

class kderatetest : public testing::TestWithParam<ratetext> {};

TEST_P(kderatetest, therateistheattablesasecond)
{
	const ratetext& c = GetParam();
	char out[16];
	typra::kderate(c.tenths, out, sizeof out);
	EXPECT_STREQ(out, c.text);
}

INSTANTIATE_TEST_SUITE_P(table, kderatetest, testing::ValuesIn(kderatecases));

// System folders as KWin's KConfig reads them before the user's file: each
// case's folders hold kcminputrc files (null: none); dirs names them as
// XDG_CONFIG_DIRS would, D the fixture folder.
struct systemcase {
	const char* name;
	const char* dirs;
	const char* a;    // D/a/kcminputrc
	const char* b;    // D/b/kcminputrc
	const char* why;  // the line, D for the folder; null: nothing locks
};

const systemcase systemcases[] = {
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
	{"othergroup", "D/a", "[Mouse][$i]\nX=1\n[Keyboard]\nRepeatRate=2\n", nullptr, nullptr},
	{"otherkey", "D/a", "[Keyboard]\nNumLock[$i]=0\n", nullptr, nullptr},
	{"secondfolder", "D/none:D/a:D/b", nullptr, "[Keyboard]\nKeyRepeat[$i]=false\n",
		"D/b/kcminputrc marks [Keyboard] KeyRepeat immutable ([$i]): KWin ignores the "
		"user's "
		"lines; left alone"},
	{"emptyentries", "::D/a:", "[Keyboard][$i]\n", nullptr,
		"D/a/kcminputrc marks [Keyboard] immutable ([$i]): KWin ignores the user's lines; "
		"left alone"},
	// Run from D: a relative entry would find a/kcminputrc.
	{"relative", "a:D/b", "[Keyboard][$i]\n", "[Keyboard]\n", nullptr},
};

class systemtest : public testing::TestWithParam<systemcase> {
protected:
	void SetUp() override
	{
		char dir[] = "/tmp/typra-kdeXXXXXX";
		ASSERT_NE(mkdtemp(dir), nullptr);
		dir_ = dir;
		ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
		ASSERT_EQ(chdir(dir), 0);
	}
	void TearDown() override
	{
		ASSERT_EQ(chdir(cwd_), 0);
		const std::string rm = "rm -rf '" + dir_ + "'";
		ASSERT_EQ(std::system(rm.c_str()), 0);
	}
	void put(const char* sub, const char* text)
	{
		const std::string d = dir_ + "/" + sub;
		ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
		if (!text)
			return;
		std::ofstream f(d + "/kcminputrc", std::ios::binary);
		f << text;
		f.close();
		ASSERT_TRUE(f.good()) << d;
	}
	// s with each D the fixture folder.
	std::string at(const char* s) const
	{
		std::string out;
		for (; *s; ++s)
			out += *s == 'D' ? dir_ : std::string(1, *s);
		return out;
	}
	std::string dir_;
	char cwd_[4096] = "";
};

TEST_P(systemtest, asystemfilethatlocksthekeysrefuses)
{
	const systemcase& c = GetParam();
	put("a", c.a);
	put("b", c.b);
	char detail[512] = "untouched";
	const bool locked = typra::kdesystemlock(at(c.dirs).c_str(), detail, sizeof detail);
	EXPECT_EQ(locked, c.why != nullptr);
	if (c.why) {
		EXPECT_EQ(std::string(detail), at(c.why));
	}
}

INSTANTIATE_TEST_SUITE_P(table, systemtest, testing::ValuesIn(systemcases),
	[](const testing::TestParamInfo<systemcase>& i) { return std::string(i.param.name); });

// KConfig reads a file that large; typra can't tell what it locks.
TEST_F(systemtest, asystemfiletoolargetoreadrefuses)
{
	put("a", nullptr);
	const std::string big = "[Mouse]\n" + std::string(70000, '#') + "\n";
	put("b", big.c_str());
	char detail[512];
	EXPECT_TRUE(typra::kdesystemlock(at("D/a:D/b").c_str(), detail, sizeof detail));
	EXPECT_EQ(std::string(detail), at("D/b/kcminputrc: larger than typra reads, so whether it "
					  "makes [Keyboard] immutable is not known; left alone"));
}

}  // namespace
