#include <gtest/gtest.h>

#include <cstring>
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
	{"line_endings", "first\nsecond\r\nthird", "first second  third"},
	{"tab", "a\tb", "a b"},
	{"escape", "\x1b[2Jcleared", "?[2Jcleared"},
	{"bell", "ring\a", "ring?"},
	{"delete", "a\x7f", "a?"},
	{"utf8_kept", "M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80",
		"M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80"},
	{"c1_csi",
		"\xc2\x9b"
		"2J",
		"?2J"},
	{"raw_csi",
		"\x9b"
		"2J",
		"?2J"},
	{"c1_last", "\xc2\x9f", "?"},
	// Overlong: '/' in two bytes, then the last code point of the shorter
	// form in each length.
	{"overlong2", "\xc0\xaf\xc1\xbf", "????"},
	{"overlong3", "\xe0\x80\xaf\xe0\x9f\xbf", "??????"},
	{"overlong4", "\xf0\x80\x80\xaf\xf0\x8f\xbf\xbf", "????????"},
	{"line_separator", "a\xe2\x80\xa8z", "a?z"},
	{"paragraph_separator", "a\xe2\x80\xa9z", "a?z"},
	{"lrm", "a\xe2\x80\x8ez", "a?z"},
	{"rlm", "a\xe2\x80\x8fz", "a?z"},
	{"alm", "a\xd8\x9cz", "a?z"},
	// Their neighbours are text: no-break space, ZWJ, narrow no-break
	// space, Arabic's ؛.
	{"neighbours_kept", "\xc2\xa0\xe2\x80\x8d\xe2\x80\xaf\xd8\x9b",
		"\xc2\xa0\xe2\x80\x8d\xe2\x80\xaf\xd8\x9b"},
	{"surrogate", "\xed\xa0\x80", "???"},
	{"cut_short", "a\xe2\x82", "a??"},
	{"rtl_override",
		"abc\xe2\x80\xae"
		"fed",
		"abc?fed"},
	{"isolate", "\xe2\x81\xa6x", "?x"},
};

class clean_test : public testing::TestWithParam<dirty> {};

TEST_P(clean_test, printable_only)
{
	char buf[128];
	typra::text t(buf, sizeof buf);
	t.clean(GetParam().in);
	EXPECT_STREQ(buf, GetParam().out);
	EXPECT_FALSE(t.cut());
}

INSTANTIATE_TEST_SUITE_P(table, clean_test, testing::ValuesIn(dirties),
	[](const testing::TestParamInfo<dirty>& info) { return info.param.name; });

TEST(clean, a_sequence_that_does_not_fit_is_left_out_whole)
{
	char buf[4];
	typra::text t(buf, sizeof buf);
	t.clean("ab\xc3\xbc");
	EXPECT_STREQ(buf, "ab");
	EXPECT_TRUE(t.cut());
}

TEST(text, says_so_when_it_cut)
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

// Two texts added into a buffer of size: what it holds, and whether it cut.
struct adding {
	size_t size;
	const char* first;
	const char* second;
	const char* holds;
	bool cut;
};

const adding addings[] = {
	{4, "ab", "c", "abc", false},
	{4, "ab", "cd", "abc", true},
	{4, "abcd", "", "abc", true},
	{4, "", "", "", false},
	{1, "", "", "", false},
	{1, "a", "", "", true},
	{0, "", "", nullptr, false},
	{0, "a", "", nullptr, true},
};

TEST(text, adds_what_fits_and_says_what_did_not)
{
	for (const adding& a : addings) {
		char buf[8] = "zzzzzzz";
		typra::text t(a.size ? buf : nullptr, a.size);
		t.add(a.first);
		t.add(a.second);
		if (a.holds) {
			EXPECT_STREQ(buf, a.holds) << a.first << "+" << a.second;
			EXPECT_EQ(t.used(), std::strlen(a.holds));
		}
		EXPECT_EQ(t.cut(), a.cut) << a.size << ":" << a.first << "+" << a.second;
		EXPECT_STREQ(buf + 4, "zzz");  // nothing past size
	}
}

}  // namespace
