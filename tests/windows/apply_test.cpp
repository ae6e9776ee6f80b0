/*
 * Tests the Windows side of typra on a fake system: the mapping from a repeat rate to a keyboard
 * speed, the calls apply makes and how it reports their failures, and the splitting of a wide
 * command line. The apply tests share the global sys: a test plants a failure or a forced value
 * there, run hands a decoded parameter to apply, and the returned line and logged calls are
 * compared. An empty line means the setting was applied. The fixtures replace sys before a test,
 * while run clears only its call log.
 */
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
double windows_rate(int speed)
{
	// One speed step is 27.5 / 31, about 0.89 a second, so speed 8 is 2.5 + 7.1 = 9.6.
	return 2.5 + speed * (30.0 - 2.5) / 31;
}

TEST(speed_code, every_at_rate_code_gets_the_nearest_windows_speed)
{
	for (int code = 0; code < 32; ++code) {
		const double want = typra::decode(0x0100 | code).rate_tenths / 10.0;
		int best = 0;
		for (int s = 1; s <= 31; ++s)
			if (std::fabs(windows_rate(s) - want) <
				std::fabs(windows_rate(best) - want))
				best = s;
		EXPECT_EQ(typra::speed_code(typra::decode(0x0100 | code).rate_tenths), best)
			<< "rate code " << code;
	}
}

TEST(speed_code, the_presets_are_the_ends)
{
	// Rate codes run against Windows speeds: code 00h is the fastest and gives 31, code 1Fh the
	// slowest and gives 0.
	EXPECT_EQ(typra::speed_code(typra::decode(0x0100).rate_tenths), 31);
	EXPECT_EQ(typra::speed_code(typra::decode(0x011F).rate_tenths), 0);
}

TEST(speed_code, goes_by_the_rate_a_second_not_by_the_code)
{
	// 10.0 a second (code 0Ch) is speed 8 (9.6 a second); 31 - 12 = 19 would be 19.4.
	EXPECT_EQ(typra::speed_code(100), 8);
	EXPECT_EQ(typra::speed_code(200), 20);
	EXPECT_EQ(typra::speed_code(50), 3);
}

TEST(speed_code, outside_the_scale_it_stops_at_the_ends)
{
	EXPECT_EQ(typra::speed_code(0), 0);
	// In tenths: 24 is 2.4 a second, just under the scale's 2.5, and 301 is 30.1, just over its
	// 30.
	EXPECT_EQ(typra::speed_code(24), 0);
	EXPECT_EQ(typra::speed_code(301), 31);
	EXPECT_EQ(typra::speed_code(1000), 31);
}

fake_windows sys;

std::string run(uint16_t param, size_t size = 512)
{
	sys.calls.clear();
	// The 'x' fill makes the length check below hold only if apply itself put a terminator right
	// after its n characters.
	std::vector<char> line(size + 1, 'x');
	const size_t n = typra::apply(sys, typra::decode(param), line.data(), size);
	EXPECT_EQ(std::strlen(line.data()), n);
	return std::string(line.data(), n);
}

class apply_test : public testing::Test {
protected:
	void SetUp() override { sys = fake_windows{}; }
};

TEST_F(apply_test, sets_both_kept_and_announced_then_reads_them_back)
{
	EXPECT_EQ(run(0x0100), "");
	// 0017h and 000Bh set delay and speed, 0016h and 000Ah read them; the last 3 is
	// SPIF_UPDATEINIFILE | SPIF_SENDCHANGE, which keeps the value in the profile and announces it.
	EXPECT_EQ(sys.calls, (std::vector<std::string>{
				     "set 0017 1 3", "set 000B 31 3", "get 0016", "get 000A"}));
	EXPECT_EQ(run(0x011F), "");
	EXPECT_EQ(sys.calls[1], "set 000B 0 3");
}

TEST_F(apply_test, the_delay_code_goes_as_it_is)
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
	// Counts the failing call too: a failed speed set is the second call, so 2.
	size_t calls;
	const char* line;
};

void PrintTo(const failure& f, std::ostream* os)
{
	*os << f.name;
}

class failure_test : public testing::TestWithParam<failure> {
protected:
	void SetUp() override { sys = fake_windows{}; }
};

const failure failures[] = {
	{"set_delay", typra::spi_set_keyboard_delay, 1,
		"typra: keyboard repeat not changed: SPI_SETKEYBOARDDELAY failed "
		"(error 5: Access is denied.)\r\n"},
	{"set_speed", typra::spi_set_keyboard_speed, 2,
		"typra: keyboard repeat not changed: SPI_SETKEYBOARDSPEED failed "
		"(error 5: Access is denied.)\r\n"},
	{"get_delay", typra::spi_get_keyboard_delay, 3,
		"typra: keyboard repeat not changed: SPI_GETKEYBOARDDELAY failed "
		"(error 5: Access is denied.)\r\n"},
	{"get_speed", typra::spi_get_keyboard_speed, 4,
		"typra: keyboard repeat not changed: SPI_GETKEYBOARDSPEED failed "
		"(error 5: Access is denied.)\r\n"},
};

TEST_P(failure_test, not_applied_with_the_systems_cause)
{
	sys.failing = GetParam().action;
	sys.fail_code = 5;
	sys.text = "Access is denied.";
	EXPECT_EQ(run(0x0100), GetParam().line);
	EXPECT_EQ(sys.calls.size(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(table, failure_test, testing::ValuesIn(failures),
	[](const testing::TestParamInfo<failure>& info) { return info.param.name; });

TEST_F(apply_test, an_error_with_no_text_keeps_its_number)
{
	sys.failing = typra::spi_set_keyboard_speed;
	sys.fail_code = 1439;
	EXPECT_EQ(run(0x0100),
		"typra: keyboard repeat not changed: SPI_SETKEYBOARDSPEED failed (error 1439)\r\n");
}

// A code left from before (or by an earlier call) is not this call's cause.
TEST_F(apply_test, a_stale_error_is_cleared_before_each_call)
{
	for (const unsigned action : {typra::spi_set_keyboard_delay, typra::spi_set_keyboard_speed,
		     typra::spi_get_keyboard_delay, typra::spi_get_keyboard_speed}) {
		sys = fake_windows{};
		// Planted before the run while fail_code is left alone, so 14007 could reach the line only
		// if apply took the old code for the failing call's own.
		sys.error = 14007;
		sys.failing = action;
		const std::string line = run(0x0100);
		EXPECT_NE(line.find(" failed (no error code)\r\n"), std::string::npos) << line;
		EXPECT_EQ(line.find("14007"), std::string::npos) << line;
	}
}

TEST_F(apply_test, a_delay_that_reads_back_otherwise_is_not_applied)
{
	// Both sets succeed here, so only comparing the values read back can show that delay 1 did not
	// take.
	sys.force_delay = 2;
	EXPECT_EQ(run(0x011F), "typra: keyboard repeat not changed: Windows holds delay 2 and "
			       "speed 0, not 1 and 0\r\n");
}

TEST_F(apply_test, a_speed_that_reads_back_otherwise_is_not_applied)
{
	sys.force_speed = 31;
	EXPECT_EQ(run(0x011F), "typra: keyboard repeat not changed: Windows holds delay 1 and "
			       "speed 31, not 1 and 0\r\n");
}

TEST_F(apply_test, a_delay_outside_windows_range_is_never_set)
{
	typra::setting want = typra::decode(0x0100);
	// run takes only what decode makes, so the bad code is put in by hand and apply called
	// directly.
	want.delay_code = 4;
	char line[128];
	sys.calls.clear();
	const size_t n = typra::apply(sys, want, line, sizeof line);
	EXPECT_EQ(std::string(line, n),
		"typra: keyboard repeat not changed: delay code 4 is not one of Windows' 0-3\r\n");
	EXPECT_TRUE(sys.calls.empty());
}

TEST_F(apply_test, a_line_cut_to_fit_still_ends_there)
{
	sys.force_speed = 3;
	// 14 bytes hold 11 characters of text, the two of the line end and the terminator: the text is
	// cut, not the \r\n.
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

// The count includes the program name, and a missing argument 1 reads as empty. Quotes group
// blanks and drop out, and text touching a closing quote joins on, so 1"2"3 is 123. Two
// backslashes before a quote give one and leave the quote active; elsewhere backslashes stay as
// they are.
const split splits[] = {
	{"name_only", u"typra.exe", 1, ""},
	{"name_and_blanks", u"typra.exe \t ", 1, ""},
	{"plain", u"typra.exe 5", 2, "5"},
	{"first_of_many", u"typra 1 5 x", 4, "1"},
	{"tabs", u"typra\t\t3\t4", 3, "3"},
	{"quoted_name", u"\"C:\\Program Files\\typra.exe\" 5", 2, "5"},
	{"quoted_name_no_blank", u"\"typra\"5 1", 2, "1"},
	{"quote_in_name", u"ty\"p r\"a 5", 2, "5"},
	{"blank_in_quotes", u"typra \" 2\" 5", 3, " 2"},
	{"empty_quotes", u"typra \"\" 5", 3, ""},
	{"quotes_join", u"typra 1\"2\"3 4", 3, "123"},
	{"escaped_quote", u"typra \\\"5", 2, "\"5"},
	{"even_slashes_quote", u"typra \\\\\"5 1\"", 2, "\\5 1"},
	{"slashes_alone", u"typra a\\\\b 5", 3, "a\\\\b"},
	{"doubled_quote_in_quotes", u"typra \"a\"\"b\" 5", 3, "a\"b"},
	{"unclosed_quote", u"typra \"5 1", 2, "5 1"},
	// Beyond ASCII nothing is a digit or a blank: U+FF15 FULLWIDTH DIGIT
	// FIVE, U+2002 EN SPACE, U+00A0 NO-BREAK SPACE.
	{"full_width_five", u"typra \uFF15", 2, "?"},
	{"en_space_five", u"typra \u20025", 2, "?5"},
	{"no_break_space_five", u"typra \u00A05", 2, "?5"},
	{"en_space_separates_nothing", u"typra 1\u20025", 2, "1?5"},
};

class split_test : public testing::TestWithParam<split> {};

TEST_P(split_test, as_the_c_runtime)
{
	char first[64];
	EXPECT_EQ(typra::split_command(GetParam().line, 1, first, sizeof first), GetParam().count);
	EXPECT_STREQ(first, GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(table, split_test, testing::ValuesIn(splits),
	[](const testing::TestParamInfo<split>& info) { return info.param.name; });

TEST(split_command, the_name_and_a_later_argument)
{
	char out[64];
	// In the program name a backslash is an ordinary character, so the quote after it closes the
	// name; in a later argument the same pair would give a literal quote.
	EXPECT_EQ(typra::split_command(u"\"a b\\\" 1 \"c d\"", 0, out, sizeof out), 3);
	EXPECT_STREQ(out, "a b\\");
	EXPECT_EQ(typra::split_command(u"\"a b\\\" 1 \"c d\"", 2, out, sizeof out), 3);
	EXPECT_STREQ(out, "c d");
	EXPECT_EQ(typra::split_command(u"x 1", 5, out, sizeof out), 2);
	EXPECT_STREQ(out, "");
}

TEST(split_command, cut_to_fit)
{
	char out[4];
	// The count goes on past the cut: name, 123456 and 7 make 3, though out has room for just
	// three characters and the terminator.
	EXPECT_EQ(typra::split_command(u"typra 123456 7", 1, out, sizeof out), 3);
	EXPECT_STREQ(out, "123");
}

}  // namespace
