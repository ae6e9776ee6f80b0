#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace {

// Text from outside as the diagnostic shows it: one line, nothing a
// terminal acts on.
struct dirty {
	const char* name;
	const char* in;
	const char* out;
};

void PrintTo(const dirty& d, std::ostream* os)
{
	*os << d.name;
}

const dirty dirties[] = {
	{"plain", "No such file or directory", "No such file or directory"},
	{"lineendings", "first\nsecond\r\nthird", "first second  third"},
	{"tab", "a\tb", "a b"},
	{"escape", "\x1b[2Jcleared", "?[2Jcleared"},
	{"bell", "ring\a", "ring?"},
	{"delete", "a\x7f", "a?"},
	{"utf8kept", "M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80",
		"M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80"},
	{"c1csi",
		"\xc2\x9b"
		"2J",
		"?2J"},
	{"rawcsi",
		"\x9b"
		"2J",
		"?2J"},
	{"overlong", "\xc0\xaf", "??"},
	{"surrogate", "\xed\xa0\x80", "???"},
	{"cutshort", "a\xe2\x82", "a??"},
	{"rtloverride",
		"abc\xe2\x80\xae"
		"fed",
		"abc?fed"},
	{"isolate", "\xe2\x81\xa6x", "?x"},
};

class cleantest : public testing::TestWithParam<dirty> {};

TEST_P(cleantest, printableonly)
{
	char buf[128];
	typra::text t(buf, sizeof buf);
	t.clean(GetParam().in);
	EXPECT_STREQ(buf, GetParam().out);
	EXPECT_FALSE(t.cut());
}

INSTANTIATE_TEST_SUITE_P(table, cleantest, testing::ValuesIn(dirties),
	[](const testing::TestParamInfo<dirty>& info) { return info.param.name; });

TEST(clean, asequencethatdoesnotfitisleftoutwhole)
{
	char buf[4];
	typra::text t(buf, sizeof buf);
	t.clean("ab\xc3\xbc");
	EXPECT_STREQ(buf, "ab");
	EXPECT_TRUE(t.cut());
}

TEST(text, sayssowhenitcut)
{
	char buf[8];
	typra::text t(buf, sizeof buf);
	t.add("1234567");
	EXPECT_FALSE(t.cut());
	EXPECT_TRUE(t.full());
	t.add("8");
	EXPECT_TRUE(t.cut());
	EXPECT_STREQ(buf, "1234567");
}

}  // namespace
