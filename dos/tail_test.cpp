/*
 * Runs split_tail on hand-built command tails and compares the arguments it finds. psp_tail lays
 * out the 128 bytes, split calls the splitter and checks both ends of argv, and the table covers
 * blanks, quotes, lengths and carriage returns. The single tests after it go to the limits: 127
 * characters, 64 arguments and a length byte that is too large.
 */
#include "dos/tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A PSP command tail: the length byte, then the text, then a carriage return
// when the text leaves room for one; exactly 128 bytes, as in the PSP.
std::vector<unsigned char> psp_tail(int length, const std::string& text)
{
	// The Z filler would turn up in an argument if the splitter read past the length or the
	// carriage return.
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
	char text[typra::tail_text];
	char* argv[typra::tail_args + 2];
	const int argc = typra::split_tail(tail.data(), text, argv);
	EXPECT_STREQ(argv[0], "");
	EXPECT_EQ(argv[argc], nullptr);
	// Copies the arguments out, as argv points into text, which ends with this call.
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
	{"blanks_only", -1, " \t  ", {}},
	{"one", -1, " 5", {"5"}},
	{"several", -1, " 1 5  x", {"1", "5", "x"}},
	{"tabs", -1, "\t1\t\t2 \t3\t", {"1", "2", "3"}},
	{"quoted_blank", -1, " \" 2\"", {" 2"}},
	{"quoted_tab", -1, " \"\t2\"", {"\t2"}},
	{"empty_quoted", -1, " \"\"", {""}},
	{"two_empty", -1, " \"\" \"\"", {"", ""}},
	{"quotes_inside", -1, " a\"b c\"d e", {"ab cd", "e"}},
	{"adjacent_quotes", -1, " \"1\"\"2\"", {"12"}},
	{"unbalanced", -1, " \"1 5", {"1 5"}},
	{"unbalanced_trailing", -1, " 5 \"", {"5", ""}},
	{"length_shorter_than_text", 2, " 15", {"1"}},
	{"length_zero", 0, " 5", {}},
	{"cr_before_length", 20, " 3", {"3"}},
	{"cr_inside_text", -1, " 1\r5", {"1"}},
	{"high_bytes", -1, " \xff\x80", {"\xff\x80"}},
};

class tail_test : public testing::TestWithParam<splitting> {};

TEST_P(tail_test, splits)
{
	const splitting& s = GetParam();
	// A length given by hand may disagree with the text: 2 with " 15" leaves only the 1.
	const int length = s.length < 0 ? static_cast<int>(s.text.size()) : s.length;
	EXPECT_EQ(split(psp_tail(length, s.text)), s.want);
}

INSTANTIATE_TEST_SUITE_P(table, tail_test, testing::ValuesIn(splittings),
	[](const testing::TestParamInfo<splitting>& info) { return info.param.name; });

TEST(tail, full_length_without_carriage_return)
{
	const std::string text = std::string(126, ' ') + "7";
	EXPECT_EQ(split(psp_tail(127, text)), (args{"7"}));
}

TEST(tail, never_reads_past_127)
{
	// A length byte over 127 still stops at the PSP's end: what follows (the
	// program's own code in a real PSP) is never read.
	std::vector<unsigned char> tail = psp_tail(127, std::string(126, ' ') + "7");
	tail[0] = 0xFF;
	// Index 128, right after the 7: if it were read, the argument would be 79.
	tail.push_back('9');
	EXPECT_EQ(split(tail), (args{"7"}));
}

TEST(tail, most_arguments_fit)
{
	// 64 ones with 63 blanks between them make 127 characters.
	std::string text = "1";
	for (int i = 1; i < typra::tail_args; ++i)
		text += " 1";
	ASSERT_EQ(text.size(), 127u);
	EXPECT_EQ(split(psp_tail(127, text)), args(typra::tail_args, "1"));
}

TEST(tail, longest_argument_fits)
{
	// 127 characters and their terminator fill all 128 bytes of the text buffer.
	const std::string text(127, '8');
	EXPECT_EQ(split(psp_tail(127, text)), (args{text}));
}

TEST(tail, most_empty_arguments_fit)
{
	// Each pair of quotes after the first costs three characters: 2 + 41 * 3 = 125, which makes 42
	// arguments.
	std::string text = "\"\"";
	while (text.size() + 3 <= 127)
		text += " \"\"";
	const args got = split(psp_tail(static_cast<int>(text.size()), text));
	EXPECT_EQ(got, args(42, ""));
}

}  // namespace
