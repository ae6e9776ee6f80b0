/*
 * Runs tables of ini texts through wayfire_set and wayfire_value and compares the results with
 * exact expected text. The edit table goes row by row to expect_edit, which gets both functions,
 * so that writer and reader are tested on the same inputs. The second table pins the reader alone,
 * including the lines it has to pass over. Both tables use the section input, and whole texts are
 * compared, so a lost space, comment or line ending shows up as a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "linux/targets/wayfire/wayfireini.h"
#include "tests/fakes/iniedit.h"

namespace {

// Delay comes before rate because missing options are expected in the order of keys below;
// swapping either order alone would fail rows such as no_file.
#define BOTH "kb_repeat_delay = 500\nkb_repeat_rate = 30\n"

// Set to a delay of 500 and a rate of 30; each output is what wayfire then
// reads as those two, with every other option as it was.
const ini_edit edits[] = {
	{"no_file", "", "[input]\n" BOTH},
	{"in_place", "[input]\nkb_repeat_delay = 400\nkb_repeat_rate = 40\n", "[input]\n" BOTH},
	{"section_added", "[core]\nplugins = cube\n", "[core]\nplugins = cube\n\n[input]\n" BOTH},
	{"no_last_newline", "[core]\nplugins = cube", "[core]\nplugins = cube\n\n[input]\n" BOTH},
	{"options_added", "[input]\nxkb_layout = us\n\n[core]\nx = 1\n",
		"[input]\nxkb_layout = us\n" BOTH "\n[core]\nx = 1\n"},
	{"no_spaces", "[input]\nkb_repeat_delay=400\nkb_repeat_rate=40\n",
		"[input]\nkb_repeat_delay=500\nkb_repeat_rate=30\n"},
	{"crlf", "[input]\r\nkb_repeat_rate = 40\r\n",
		"[input]\r\nkb_repeat_rate = 30\r\nkb_repeat_delay = 500\n"},
	// A comment after the value, an escaped # in another, kept.
	{"comment", "[input] # keys\nkb_repeat_rate = 40 # fast\nxkb_variant = a\\#b\n",
		"[input] # keys\nkb_repeat_rate = 30 # fast\nxkb_variant = a\\#b\nkb_repeat_delay "
		"= 500\n"},
	{"commented_out", "[input]\n# kb_repeat_rate = 40\n",
		"[input]\n" BOTH "# kb_repeat_rate = 40\n"},
	{"comment_bare", "[input]\nkb_repeat_rate = 40#x\n",
		"[input]\nkb_repeat_rate = 30#x\nkb_repeat_delay = 500\n"},
	// A line that goes on over several.
	{"value_joined", "[input]\nkb_repeat_rate = 4\\\n0\nkb_repeat_delay = 400\n",
		"[input]\nkb_repeat_rate = 30\nkb_repeat_delay = 500\n"},
	{"name_joined", "[input]\nkb_repeat_\\\nrate = 40\n",
		"[input]\nkb_repeat_\\\nrate = 30\nkb_repeat_delay = 500\n"},
	{"open_at_end", "[input]\nxkb_options = a\\", "[input]\nxkb_options = a\\\n\n" BOTH},
	{"open_value_at_end", "[input]\nkb_repeat_rate = \\",
		"[input]\nkb_repeat_rate =30 \\\n\nkb_repeat_delay = 500\n"},
	{"open_last_line", "u\\\n\\", "u\\\n\\\n\n[input]\n" BOTH},
	{"joined_blank", "[input]\nkb_repeat_rate = 4\\\n\n",
		"[input]\nkb_repeat_rate = 30\\\n\nkb_repeat_delay = 500\n"},
	{"joined_header", "[in\\\nput]\nkb_repeat_rate = 4\n",
		"[in\\\nput]\nkb_repeat_rate = 30\nkb_repeat_delay = 500\n"},
	// Sections as wayfire names them.
	{"everyone", "[input]\nkb_repeat_rate = 1\n[core]\n[input]\nkb_repeat_rate = 2\n",
		"[input]\nkb_repeat_rate = 30\n[core]\n[input]\nkb_repeat_rate = 30\n"
		"kb_repeat_delay = 500\n"},
	{"indented", "  [input]  \n  kb_repeat_rate = 4  \n",
		"  [input]  \n  kb_repeat_rate = 30  \nkb_repeat_delay = 500\n"},
	{"spaced_name", "[ input ]\nkb_repeat_rate = 4\n",
		"[ input ]\nkb_repeat_rate = 4\n\n[input]\n" BOTH},
	{"device_section", "[input-device:kbd]\nkb_repeat_rate = 4\n",
		"[input-device:kbd]\nkb_repeat_rate = 4\n\n[input]\n" BOTH},
	{"before_any_section", "kb_repeat_rate = 4\n", "kb_repeat_rate = 4\n\n[input]\n" BOTH},
	{"empty_value", "[input]\nkb_repeat_rate =\n",
		"[input]\nkb_repeat_rate =30\nkb_repeat_delay = 500\n"},
};

// Each ini_edit row becomes one test of its own.
class wayfire_edit : public testing::TestWithParam<ini_edit> {};

// Pairs with values by index: kb_repeat_delay gets 500 and kb_repeat_rate gets 30, so a change of
// order here needs the same change there.
const char* const keys[] = {"kb_repeat_delay", "kb_repeat_rate"};
const char* const values[] = {"500", "30"};

// In value_joined the value 4, backslash, newline, 0 becomes a single 30, while joined_blank keeps
// its backslash and the blank line, since the old value ends before them. In everyone both rate
// lines change but the missing delay is added once, after the last. The crlf row keeps the
// carriage returns already there and expects a bare newline on the added line.
TEST_P(wayfire_edit, sets_the_two_options_and_keeps_the_rest)
{
	expect_edit({typra::wayfire_set, typra::wayfire_value, "input", keys, values}, GetParam());
}

// gtest uses the row's name as the test's suffix, so names must be unique in the table and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(table, wayfire_edit, testing::ValuesIn(edits),
	[](const testing::TestParamInfo<ini_edit>& info) { return info.param.name; });

// What wf-config reads for input/kb_repeat_rate (null: nothing).
TEST(wayfire_value, reads_as_wfconfig_does)
{
	// One backslash after x = 1 draws the rate line into x's value, so nothing is found; two
	// backslashes don't join, so 40 is. A backslash before a comment still joins, since the
	// comment and the space before it are dropped first: 4 and 0 give 40.
	struct {
		const char* ini;
		const char* value;
	} const cases[] = {
		{"[input]\nkb_repeat_rate = 40\n", "40"},
		{"[input]\nkb_repeat_rate=40\n", "40"},
		{"[input]\n\tkb_repeat_rate\t=\t40\t\n", "40"},
		{"[input]\r\nkb_repeat_rate = 40\r\n", "40"},
		{"[input]\nkb_repeat_rate = 40 # c\n", "40"},
		{"[input]\nkb_repeat_rate = 40\nkb_repeat_rate = 20\n", "20"},
		{"[input]\nkb_repeat_rate = 40\n[core]\n[input]\nkb_repeat_rate = 20\n", "20"},
		{"[input]\nkb_repeat_rate = 4\\\n0\n", "40"},
		{"[input]\nkb_repeat_rate = 4\\ # c\n0\n", "40"},
		{"[input]\nkb_repeat_rate = 40", "40"},
		{"[input]\n#kb_repeat_rate = 40\n", nullptr},
		{"[input]\nx = 1\\\nkb_repeat_rate = 40\n", nullptr},
		{"[input]\nx = 1\\\\\nkb_repeat_rate = 40\n", "40"},
		{"[Input]\nkb_repeat_rate = 40\n", nullptr},
		{"[ input ]\nkb_repeat_rate = 40\n", nullptr},
		{"kb_repeat_rate = 40\n[input]\n", nullptr},
		{"[input]\nKb_repeat_rate = 40\n", nullptr},
		{"[input] # c\nkb_repeat_rate = 40\n", "40"},
		{"[input]\n[core]\nkb_repeat_rate = 40\n", nullptr},
		{"", nullptr},
	};
	for (const auto& c : cases) {
		const std::string ini = c.ini;
		// Starts as a text no row expects, so a true result with nothing written to out still
		// fails.
		char out[16] = "unset";
		const bool found = typra::wayfire_value(
			ini.data(), ini.size(), "input", "kb_repeat_rate", out, sizeof out);
		EXPECT_EQ(found, c.value != nullptr) << c.ini;
		// When no value is expected, what out holds is not checked; callers can rely just on the
		// false result.
		if (c.value) {
			EXPECT_STREQ(out, c.value) << c.ini;
		}
	}
}

}  // namespace
