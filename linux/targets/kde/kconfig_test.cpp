#include <gtest/gtest.h>

#include <cstring>

#include "linux/targets/kde/kconfig.h"

namespace {

struct kconfigline {
	const char* ini;
	bool found;
	const char* value;
};

const kconfigline kconfigcases[] = {
	{"[Keyboard]\nRepeatRate=30\n", true, "30"},
	{"[Mouse]\nRepeatRate=9\n\n[Keyboard]\nNumLock=2\nRepeatRate = 2 \r\n", true, "2"},
	{"[Keyboard]\nRepeatRate=9\n[Keyboard][Sub]\nRepeatRate=1\n", true, "9"},
	{"[Keyboard]\nRepeatRateX=9\nRepeatRate", false, ""},
	{"[Mouse]\nRepeatRate=30\n", false, ""},
	{"RepeatRate=30\n", false, ""},
	{"[Keyboard]\nRepeatRate=26.7", true, "26.7"},  // no final line ending
	{"[Keyboard]\nRepeatRate=9\nRepeatRate=30\n", true, "30"},
};

class kconfigtest : public testing::TestWithParam<kconfigline> {};

TEST_P(kconfigtest, readsthekeyofitsgroupback)
{
	const kconfigline& c = GetParam();
	char out[16] = "";
	EXPECT_EQ(typra::kconfigvalue(
			  c.ini, std::strlen(c.ini), "Keyboard", "RepeatRate", out, sizeof out),
		c.found)
		<< c.ini;
	if (c.found) {
		EXPECT_STREQ(out, c.value) << c.ini;
	}
}

INSTANTIATE_TEST_SUITE_P(table, kconfigtest, testing::ValuesIn(kconfigcases));

TEST(kde, anoutputofnobytesisleftalone)
{
	const char ini[] = "[Keyboard]\nRepeatRate=30\n";
	char out[4] = "abc";
	EXPECT_TRUE(typra::kconfigvalue(ini, sizeof ini - 1, "Keyboard", "RepeatRate", out, 0));
	EXPECT_STREQ(out, "abc");
}

}  // namespace
