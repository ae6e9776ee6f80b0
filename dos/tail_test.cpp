#include "dos/tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A PSP command tail: the length byte, then the text, then a carriage return
// when the text leaves room for one; exactly 128 bytes, as in the PSP.
std::vector<unsigned char> pspttail(int length, const std::string& text)
{
	std::vector<unsigned char> tail(128, 'Z');
	tail[0] = static_cast<unsigned char>(length);
	for (size_t i = 0; i < text.size() && i < 127; ++i)
		tail[1 + i] = static_cast<unsigned char>(text[i]);
	if (text.size() < 127)
		tail[1 + text.size()] = '\r';
	return tail;
}

std::vector<std::string> split(const std::vector<unsigned char>& tail)
{
	char text[typra::tailtext];
	char* argv[typra::tailargs + 2];
	const int argc = typra::splittail(tail.data(), text, argv);
	EXPECT_STREQ(argv[0], "");
	EXPECT_EQ(argv[argc], nullptr);
	return std::vector<std::string>(argv + 1, argv + argc);
}

using args = std::vector<std::string>;

struct splitting {
	const char* name;
	int length;  // -1: the text's own
	std::string text;
	args want;
};

void PrintTo(const splitting& s, std::ostream* os)
{
	*os << s.name;
}

const splitting splittings[] = {
	{"empty", -1, "", {}},
	{"blanksonly", -1, " \t  ", {}},
	{"one", -1, " 5", {"5"}},
	{"several", -1, " 1 5  x", {"1", "5", "x"}},
	{"tabs", -1, "\t1\t\t2 \t3\t", {"1", "2", "3"}},
	{"quotedblank", -1, " \" 2\"", {" 2"}},
	{"quotedtab", -1, " \"\t2\"", {"\t2"}},
	{"emptyquoted", -1, " \"\"", {""}},
	{"twoempty", -1, " \"\" \"\"", {"", ""}},
	{"quotesinside", -1, " a\"b c\"d e", {"ab cd", "e"}},
	{"adjacentquotes", -1, " \"1\"\"2\"", {"12"}},
	{"unbalanced", -1, " \"1 5", {"1 5"}},
	{"unbalancedtrailing", -1, " 5 \"", {"5", ""}},
	{"lengthshorterthantext", 2, " 15", {"1"}},
	{"lengthzero", 0, " 5", {}},
	{"crbeforelength", 20, " 3", {"3"}},
	{"crinsidetext", -1, " 1\r5", {"1"}},
	{"highbytes", -1, " \xff\x80", {"\xff\x80"}},
};

class tailtest : public testing::TestWithParam<splitting> {};

TEST_P(tailtest, splits)
{
	const splitting& s = GetParam();
	const int length = s.length < 0 ? static_cast<int>(s.text.size()) : s.length;
	EXPECT_EQ(split(pspttail(length, s.text)), s.want);
}

INSTANTIATE_TEST_SUITE_P(table, tailtest, testing::ValuesIn(splittings),
	[](const testing::TestParamInfo<splitting>& info) { return info.param.name; });

TEST(tail, fulllengthwithoutcarriagereturn)
{
	const std::string text = std::string(126, ' ') + "7";
	EXPECT_EQ(split(pspttail(127, text)), (args{"7"}));
}

TEST(tail, neverreadspast127)
{
	// A length byte over 127 still stops at the PSP's end: what follows (the
	// program's own code in a real PSP) is never read.
	std::vector<unsigned char> tail = pspttail(127, std::string(126, ' ') + "7");
	tail[0] = 0xFF;
	tail.push_back('9');
	EXPECT_EQ(split(tail), (args{"7"}));
}

TEST(tail, mostargumentsfit)
{
	std::string text = "1";
	for (int i = 1; i < typra::tailargs; ++i)
		text += " 1";
	ASSERT_EQ(text.size(), 127u);
	EXPECT_EQ(split(pspttail(127, text)), args(typra::tailargs, "1"));
}

TEST(tail, longestargumentfits)
{
	const std::string text(127, '8');
	EXPECT_EQ(split(pspttail(127, text)), (args{text}));
}

TEST(tail, mostemptyargumentsfit)
{
	std::string text = "\"\"";
	while (text.size() + 3 <= 127)
		text += " \"\"";
	const args got = split(pspttail(static_cast<int>(text.size()), text));
	EXPECT_EQ(got, args(42, ""));
}

}  // namespace
