#include "windows/apply.h"
#include "windows/cmdline.h"
#include "windows/windowsiofake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Windows' documented scale: speed 0 about 2.5 a second, 31 about 30.
double windowsrate(int speed)
{
	return 2.5 + speed * (30.0 - 2.5) / 31;
}

TEST(speedcode, everyatratecodegetsthenearestwindowsspeed)
{
	for (int code = 0; code < 32; ++code) {
		const double want = typra::decode(0x0100 | code).ratetenths / 10.0;
		int best = 0;
		for (int s = 1; s <= 31; ++s)
			if (std::fabs(windowsrate(s) - want) < std::fabs(windowsrate(best) - want))
				best = s;
		EXPECT_EQ(typra::speedcode(typra::decode(0x0100 | code).ratetenths), best)
			<< "rate code " << code;
	}
}

TEST(speedcode, thepresetsaretheends)
{
	EXPECT_EQ(typra::speedcode(typra::decode(0x0100).ratetenths), 31);
	EXPECT_EQ(typra::speedcode(typra::decode(0x011F).ratetenths), 0);
}

TEST(speedcode, goesbytherateasecondnotbythecode)
{
	// 10.0 a second (code 0Ch) is speed 8 (9.6 a second); 31 - 12 = 19 would be 19.4.
	EXPECT_EQ(typra::speedcode(100), 8);
	EXPECT_EQ(typra::speedcode(200), 20);
	EXPECT_EQ(typra::speedcode(50), 3);
}

TEST(speedcode, outsidethescaleitstopsattheends)
{
	EXPECT_EQ(typra::speedcode(0), 0);
	EXPECT_EQ(typra::speedcode(24), 0);
	EXPECT_EQ(typra::speedcode(301), 31);
	EXPECT_EQ(typra::speedcode(1000), 31);
}

fakewindows sys;

std::string run(uint16_t param, size_t size = 512)
{
	sys.calls.clear();
	std::vector<char> line(size + 1, 'x');
	const size_t n = typra::apply(sys, typra::decode(param), line.data(), size);
	EXPECT_EQ(std::strlen(line.data()), n);
	return std::string(line.data(), n);
}

class applytest : public testing::Test {
protected:
	void SetUp() override { sys = fakewindows{}; }
};

TEST_F(applytest, setsbothkeptandannouncedthenreadsthemback)
{
	EXPECT_EQ(run(0x0100), "");
	EXPECT_EQ(sys.calls, (std::vector<std::string>{
				     "set 0017 1 3", "set 000B 31 3", "get 0016", "get 000A"}));
	EXPECT_EQ(run(0x011F), "");
	EXPECT_EQ(sys.calls[1], "set 000B 0 3");
}

TEST_F(applytest, thedelaycodegoesasitis)
{
	for (uint16_t code = 0; code < 4; ++code) {
		EXPECT_EQ(run(static_cast<uint16_t>(code << 8 | 0x1F)), "");
		EXPECT_EQ(sys.calls[0], "set 0017 " + std::to_string(code) + " 3");
	}
}

// A call that fails: the line names it with the system's number and text,
// and nothing after it is tried.
struct failure {
	const char* name;
	unsigned action;
	size_t calls;
	const char* line;
};

void PrintTo(const failure& f, std::ostream* os)
{
	*os << f.name;
}

class failuretest : public testing::TestWithParam<failure> {
protected:
	void SetUp() override { sys = fakewindows{}; }
};

const failure failures[] = {
	{"setdelay", typra::spisetkeyboarddelay, 1,
		"typra: keyboard repeat not changed: SPI_SETKEYBOARDDELAY failed "
		"(error 5: Access is denied.)\r\n"},
	{"setspeed", typra::spisetkeyboardspeed, 2,
		"typra: keyboard repeat not changed: SPI_SETKEYBOARDSPEED failed "
		"(error 5: Access is denied.)\r\n"},
	{"getdelay", typra::spigetkeyboarddelay, 3,
		"typra: keyboard repeat not changed: SPI_GETKEYBOARDDELAY failed "
		"(error 5: Access is denied.)\r\n"},
	{"getspeed", typra::spigetkeyboardspeed, 4,
		"typra: keyboard repeat not changed: SPI_GETKEYBOARDSPEED failed "
		"(error 5: Access is denied.)\r\n"},
};

TEST_P(failuretest, notappliedwiththesystemscause)
{
	sys.failing = GetParam().action;
	sys.failcode = 5;
	sys.text = "Access is denied.";
	EXPECT_EQ(run(0x0100), GetParam().line);
	EXPECT_EQ(sys.calls.size(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(table, failuretest, testing::ValuesIn(failures),
	[](const testing::TestParamInfo<failure>& info) { return info.param.name; });

TEST_F(applytest, anerrorwithnotextkeepsitsnumber)
{
	sys.failing = typra::spisetkeyboardspeed;
	sys.failcode = 1439;
	EXPECT_EQ(run(0x0100),
		"typra: keyboard repeat not changed: SPI_SETKEYBOARDSPEED failed (error 1439)\r\n");
}

// A code left from before (or by an earlier call) is not this call's cause.
TEST_F(applytest, astaleerrorisclearedbeforeeachcall)
{
	for (const unsigned action : {typra::spisetkeyboarddelay, typra::spisetkeyboardspeed,
		     typra::spigetkeyboarddelay, typra::spigetkeyboardspeed}) {
		sys = fakewindows{};
		sys.error = 14007;
		sys.failing = action;
		const std::string line = run(0x0100);
		EXPECT_NE(line.find(" failed (no error code)\r\n"), std::string::npos) << line;
		EXPECT_EQ(line.find("14007"), std::string::npos) << line;
	}
}

TEST_F(applytest, adelaythatreadsbackotherwiseisnotapplied)
{
	sys.forcedelay = 2;
	EXPECT_EQ(run(0x011F), "typra: keyboard repeat not changed: Windows holds delay 2 and "
			       "speed 0, not 1 and 0\r\n");
}

TEST_F(applytest, aspeedthatreadsbackotherwiseisnotapplied)
{
	sys.forcespeed = 31;
	EXPECT_EQ(run(0x011F), "typra: keyboard repeat not changed: Windows holds delay 1 and "
			       "speed 31, not 1 and 0\r\n");
}

TEST_F(applytest, adelayoutsidewindowsrangeisneverset)
{
	typra::setting want = typra::decode(0x0100);
	want.delaycode = 4;
	char line[128];
	sys.calls.clear();
	const size_t n = typra::apply(sys, want, line, sizeof line);
	EXPECT_EQ(std::string(line, n),
		"typra: keyboard repeat not changed: delay code 4 is not one of Windows' 0-3\r\n");
	EXPECT_TRUE(sys.calls.empty());
}

TEST_F(applytest, alinecuttofitstillendsthere)
{
	sys.forcespeed = 3;
	EXPECT_EQ(run(0x0100, 14), "typra: keyb\r\n");
}

// The wide command line split as the C runtime splits it; argument 1 as
// typra's conversion sees it.
struct split {
	const char* name;
	const char16_t* line;
	int count;
	const char* first;
};

void PrintTo(const split& s, std::ostream* os)
{
	*os << s.name;
}

const split splits[] = {
	{"nameonly", u"typra.exe", 1, ""},
	{"nameandblanks", u"typra.exe \t ", 1, ""},
	{"plain", u"typra.exe 5", 2, "5"},
	{"firstofmany", u"typra 1 5 x", 4, "1"},
	{"tabs", u"typra\t\t3\t4", 3, "3"},
	{"quotedname", u"\"C:\\Program Files\\typra.exe\" 5", 2, "5"},
	{"quotednamenoblank", u"\"typra\"5 1", 2, "1"},
	{"quoteinname", u"ty\"p r\"a 5", 2, "5"},
	{"blankinquotes", u"typra \" 2\" 5", 3, " 2"},
	{"emptyquotes", u"typra \"\" 5", 3, ""},
	{"quotesjoin", u"typra 1\"2\"3 4", 3, "123"},
	{"escapedquote", u"typra \\\"5", 2, "\"5"},
	{"evenslashesquote", u"typra \\\\\"5 1\"", 2, "\\5 1"},
	{"slashesalone", u"typra a\\\\b 5", 3, "a\\\\b"},
	{"doubledquoteinquotes", u"typra \"a\"\"b\" 5", 3, "a\"b"},
	{"unclosedquote", u"typra \"5 1", 2, "5 1"},
	// Beyond ASCII nothing is a digit or a blank: U+FF15 FULLWIDTH DIGIT
	// FIVE, U+2002 EN SPACE, U+00A0 NO-BREAK SPACE.
	{"fullwidthfive", u"typra \uFF15", 2, "?"},
	{"enspacefive", u"typra \u20025", 2, "?5"},
	{"nobreakspacefive", u"typra \u00A05", 2, "?5"},
	{"enspaceseparatesnothing", u"typra 1\u20025", 2, "1?5"},
};

class splittest : public testing::TestWithParam<split> {};

TEST_P(splittest, asthecruntime)
{
	char first[64];
	EXPECT_EQ(typra::splitcommand(GetParam().line, 1, first, sizeof first), GetParam().count);
	EXPECT_STREQ(first, GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(table, splittest, testing::ValuesIn(splits),
	[](const testing::TestParamInfo<split>& info) { return info.param.name; });

TEST(splitcommand, thenameandalaterargument)
{
	char out[64];
	EXPECT_EQ(typra::splitcommand(u"\"a b\\\" 1 \"c d\"", 0, out, sizeof out), 3);
	EXPECT_STREQ(out, "a b\\");
	EXPECT_EQ(typra::splitcommand(u"\"a b\\\" 1 \"c d\"", 2, out, sizeof out), 3);
	EXPECT_STREQ(out, "c d");
	EXPECT_EQ(typra::splitcommand(u"x 1", 5, out, sizeof out), 2);
	EXPECT_STREQ(out, "");
}

TEST(splitcommand, cuttofit)
{
	char out[4];
	EXPECT_EQ(typra::splitcommand(u"typra 123456 7", 1, out, sizeof out), 3);
	EXPECT_STREQ(out, "123");
}

}  // namespace
