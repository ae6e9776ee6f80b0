#include <gtest/gtest.h>

#include <string>

#include "linux/targets/lxqt/qsettings.h"

namespace {

struct edit {
	const char* name;
	const char* in;
	const char* out;
};

void PrintTo(const edit& e, std::ostream* os)
{
	*os << e.name;
}

// Set to delay=500 and interval=33; each output is what Qt 5's QSettings
// then reads as those two, with every other key as it was.
const edit edits[] = {
	{"nofile", "", "[Keyboard]\ndelay=500\ninterval=33\n"},
	{"inplace", "[Keyboard]\ndelay=300\ninterval=40\n", "[Keyboard]\ndelay=500\ninterval=33\n"},
	{"sectionadded", "[General]\nx=1\n",
		"[General]\nx=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"nolastnewline", "[General]\nx=1",
		"[General]\nx=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"blanklastline", "[General]\nx=1\n\n",
		"[General]\nx=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"keysadded", "# c\n[Keyboard]\nbeep=false\n\n[Mouse]\nsize=24\n",
		"# c\n[Keyboard]\nbeep=false\ndelay=500\ninterval=33\n\n[Mouse]\nsize=24\n"},
	{"spacesandcrlf", "[ Keyboard ]\r\n  delay = 300  \r\ninterval=40 ; fast\r\n",
		"[ Keyboard ]\r\ndelay=500\r\ninterval=33\r\n"},
	{"everysection", "[Keyboard]\ndelay=1\n[Mouse]\na=1\n[Keyboard]\ndelay=2\n",
		"[Keyboard]\ndelay=500\n[Mouse]\na=1\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"othercase", "[keyboard]\ndelay=1\n",
		"[keyboard]\ndelay=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"otherkeycase", "[Keyboard]\nDelay=1\n", "[Keyboard]\nDelay=1\ndelay=500\ninterval=33\n"},
	{"commentedkey", "[Keyboard]\n;delay=1\n",
		"[Keyboard]\ndelay=500\ninterval=33\n;delay=1\n"},
	{"continuedvalue", "[Keyboard]\ndelay=3\\\n00\ninterval=40\n",
		"[Keyboard]\ndelay=500\ninterval=33\n"},
	{"generalkeys", "delay=1\n[Keyboard]\n", "delay=1\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"lastkeyatend", "[Keyboard]\nbeep=false",
		"[Keyboard]\nbeep=false\ndelay=500\ninterval=33\n"},
	{"crlines", "[Keyboard]\rdelay=300\r", "[Keyboard]\rdelay=500\rinterval=33\r"},
	{"joinedlast", "[Keyboard]\nbeep=1\\\n",
		"[Keyboard]\nbeep=1\\\n\ndelay=500\ninterval=33\n"},
	{"joinedend", "a=1\\", "a=1\\\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"subgroup", "[Keyboard/sub]\ndelay=1\n",
		"[Keyboard/sub]\ndelay=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	// Headers as Qt reads them: a comment after one, an escape in one.
	{"commentedheader", "[Mouse] ; pointer\ndelay=1\n",
		"[Mouse] ; pointer\ndelay=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"headercomment", "[Keyboard] ; keys\ndelay=1\n", "[Keyboard] ; keys\ndelay=500\ninterval=33\n"},
	{"escapedheader", "[%4Beyboard]\ndelay=1\n", "[%4Beyboard]\ndelay=500\ninterval=33\n"},
	{"unclosedheader", "[Keyboard\ndelay=1\n", "[Keyboard\ndelay=500\ninterval=33\n"},
};

class qsettingsedit : public testing::TestWithParam<edit> {};

const char* const keys[] = {"delay", "interval"};
const char* const values[] = {"500", "33"};

TEST_P(qsettingsedit, setsthetwokeysandkeepstherest)
{
	const edit& e = GetParam();
	const std::string in = e.in;
	char out[256];
	const size_t n = typra::qsettingsset(
		in.data(), in.size(), "Keyboard", keys, values, 2, out, sizeof out);
	EXPECT_EQ(std::string(out, n), e.out);
	char held[16];
	for (int i = 0; i < 2; ++i) {
		ASSERT_TRUE(typra::qsettingsvalue(out, n, "Keyboard", keys[i], held, sizeof held));
		EXPECT_STREQ(held, values[i]);
	}
	EXPECT_EQ(typra::qsettingsset(in.data(), in.size(), "Keyboard", keys, values, 2, out,
			  std::string(e.out).size() - 1),
		0u);
}

INSTANTIATE_TEST_SUITE_P(table, qsettingsedit, testing::ValuesIn(edits),
	[](const testing::TestParamInfo<edit>& info) { return info.param.name; });

// What Qt 5's QSettings reads for Keyboard/delay (null: nothing).
TEST(qsettingsvalue, readsasqtdoes)
{
	struct {
		const char* ini;
		const char* value;
	} const cases[] = {
		{"[Keyboard]\ndelay=300\n", "300"},
		{"[Keyboard]\ndelay = 300\n", "300"},
		{"[Keyboard]\n  delay=300  \n", "300"},
		{"[ Keyboard ]\ndelay=300\n", "300"},
		{"[Keyboard]\ndelay=300\n[Keyboard]\ndelay=200\n", "200"},
		{"[Keyboard]\ndelay=300\ndelay=200\n", "200"},
		{"[Keyboard]\ndelay=\"300\"\n", "300"},
		{"[Keyboard]\ndelay=300 ; c\n", "300"},
		{"[Keyboard]\ndelay=300", "300"},
		{"[Keyboard]\rdelay=300\r", "300"},
		{"[Keyboard]\ndelay=5\\\n00\n", "500"},
		{"[Keyboard]\ndelay=5\\\r\n00\r\n", "500"},
		{"[Keyboard]\ndelay=300\\", "300"},
		{"[Keyboard]\nx=1\\\ndelay=300\n", nullptr},
		{"[keyboard]\ndelay=300\n", nullptr},
		{"[Keyboard]\nDelay=300\n", nullptr},
		{"[Keyboard]\n;delay=300\n", nullptr},
		{"delay=1\n[Keyboard]\n", nullptr},
		{"[Keyboard/sub]\ndelay=1\n", nullptr},
		{"[Keyboard]\n[Mouse]\ndelay=1\n", nullptr},
		{"", nullptr},
		// Each header as Qt 5 reads it (checked with QSettings).
		{"[Mouse] ; pointer\ndelay=1\n", nullptr},
		{"[Keyboard] ; keys\ndelay=300\n", "300"},
		{"[Key;board]\ndelay=1\n", nullptr},
		{"[Keyboard;]\ndelay=300\n", "300"},
		{"[Keyboard\ndelay=300\n", "300"},
		{"  [Keyboard]\ndelay=300\n", "300"},
		{"[Keyboard]]\ndelay=300\n", "300"},
		{"[Key]board]\ndelay=1\n", nullptr},
		{"[Keyboard]delay=9\ndelay=300\n", "300"},
		{"[%4Beyboard]\ndelay=300\n", "300"},
		{"[%4beyboard]\ndelay=300\n", "300"},
		{"[%U004Beyboard]\ndelay=300\n", "300"},
		{"[%u004Beyboard]\ndelay=1\n", nullptr},
		{"[Key\\board]\ndelay=1\n", nullptr},
		{"[Keyboard]\n%64elay=300\n", "300"},
	};
	for (const auto& c : cases) {
		const std::string ini = c.ini;
		char out[16] = "unset";
		const bool found = typra::qsettingsvalue(
			ini.data(), ini.size(), "Keyboard", "delay", out, sizeof out);
		EXPECT_EQ(found, c.value != nullptr) << c.ini;
		if (c.value) {
			EXPECT_STREQ(out, c.value) << c.ini;
		}
	}
}

}  // namespace
