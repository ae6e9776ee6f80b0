#include "cli/atoi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct conversion {
	std::string text;
	int16_t value;
};

void PrintTo(const conversion& c, std::ostream* os)
{
	*os << testing::PrintToString(c.text) << " -> " << c.value;
}

const conversion conversions[] = {
	{"", 0},
	{"5", 5},
	{"007", 7},
	{"32767", 32767},
	{"32768", -32768},  // 2^15
	{"65535", -1},
	{"65536", 0},  // 2^16
	{"65537", 1},
	{"65540", 4},
	{"4294967296", 0},  // 2^32 wraps in the accumulator
	{"4294967301", 5},
	{"99999999999", -6145},  // 99999999999 mod 2^32 = 1215752191
	{"-1", -1},
	{"-65535", 1},  // -(2^16 - 1)
	{"-65532", 4},  // -(2^16 - 4)
	{"-32769", 32767},
	{"-4294967295", 1},
	{"+4", 4},
	{"--5", 0},
	{"+-5", 0},
	{"-+5", 0},
	{"++5", 0},
	{"- 5", 0},
	{"+ 5", 0},
	{"3abc", 3},
	{"2.9", 2},
	{"12 34", 12},
	{"0x10", 0},
	{"abc", 0},
	{"-", 0},
	{" 2", 2},
	{"\t\n\v\f\r 7", 7},  // the whole white-space set
	{"\0105", 0},         // backspace (8) is not white space
	{"\0165", 0},         // nor is 14
	{"\0375", 0},         // nor 31
	{"\2405", 0},         // nor bytes of 128 and above: A0h
	{"\2055", 0},         // 85h
	{"\3775", 0},         // FFh
	{"5\xb9", 5},         // a Latin-1 superscript one is no digit
	{"\xd9\xa5", 0},      // nor an Arabic-Indic five
	{"  -\t5", 0},
};

class atoi_test : public testing::TestWithParam<conversion> {};

TEST_P(atoi_test, converts)
{
	EXPECT_EQ(typra::atoi(GetParam().text.c_str()), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(table, atoi_test, testing::ValuesIn(conversions));

}  // namespace
