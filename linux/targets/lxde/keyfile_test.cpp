#include <gtest/gtest.h>

#include <string>

#include "linux/targets/lxde/keyfile.h"
#include "tests/fakes/iniedit.h"

namespace {

// Set to Delay=500 and Interval=33; each output is what GKeyFile then reads
// as those two, with every other key as it was.
const ini_edit edits[] = {
	{"no_file", "", "[Keyboard]\nDelay=500\nInterval=33\n"},
	{"in_place", "[Keyboard]\nDelay=300\nInterval=25\n",
		"[Keyboard]\nDelay=500\nInterval=33\n"},
	{"group_added", "[Session]\nwindow_manager=openbox-lxde\n",
		"[Session]\nwindow_manager=openbox-lxde\n\n[Keyboard]\nDelay=500\nInterval=33\n"},
	{"no_last_newline", "[Mouse]\nLeftHanded=0",
		"[Mouse]\nLeftHanded=0\n\n[Keyboard]\nDelay=500\nInterval=33\n"},
	{"blank_last_line", "[Mouse]\nLeftHanded=0\n\n",
		"[Mouse]\nLeftHanded=0\n\n[Keyboard]\nDelay=500\nInterval=33\n"},
	{"keys_added", "# mine\n[Keyboard]\nBeep=1\n\n# next\n[Mouse]\nA=1\n",
		"# mine\n[Keyboard]\nBeep=1\nDelay=500\nInterval=33\n\n# next\n[Mouse]\nA=1\n"},
	{"one_key_added", "[Keyboard]\nInterval=25\nBeep=1\n",
		"[Keyboard]\nInterval=33\nBeep=1\nDelay=500\n"},
	{"last_key_at_end", "[Keyboard]\nBeep=1", "[Keyboard]\nBeep=1\nDelay=500\nInterval=33\n"},
	// A CR that ends the file is part of its last value: a CR LF keeps it.
	{"last_value_ends_in_cr", "[Keyboard]\nBeep=1\r",
		"[Keyboard]\nBeep=1\r\r\nDelay=500\nInterval=33\n"},
	{"other_value_ends_in_cr", "[Mouse]\nA=1\r",
		"[Mouse]\nA=1\r\r\n\n[Keyboard]\nDelay=500\nInterval=33\n"},
	// The spaces around '=' and after the value, a CR LF, kept.
	{"spaces", "  [Keyboard]\t\n  Delay = 300\r\nInterval\t=\t25\n",
		"  [Keyboard]\t\n  Delay = 500\r\nInterval\t=\t33\n"},
	{"crlf_added", "[Keyboard]\r\nBeep=1\r\n",
		"[Keyboard]\r\nBeep=1\r\nDelay=500\r\nInterval=33\r\n"},
	// Every group and line that sets one: GKeyFile takes the last.
	{"everyone", "[Keyboard]\nDelay=1\n[Mouse]\nA=1\n[Keyboard]\nDelay=2\n",
		"[Keyboard]\nDelay=500\n[Mouse]\nA=1\n[Keyboard]\nDelay=500\nInterval=33\n"},
	{"twice", "[Keyboard]\nDelay=1\nDelay=2\nInterval=3\n",
		"[Keyboard]\nDelay=500\nDelay=500\nInterval=33\n"},
	// Names as written: other cases, a locale, a comment are other keys.
	{"other_case", "[keyboard]\nDelay=1\n",
		"[keyboard]\nDelay=1\n\n[Keyboard]\nDelay=500\nInterval=33\n"},
	{"other_key_case", "[Keyboard]\ndelay=1\n",
		"[Keyboard]\ndelay=1\nDelay=500\nInterval=33\n"},
	{"locale", "[Keyboard]\nDelay[de]=1\n",
		"[Keyboard]\nDelay[de]=1\nDelay=500\nInterval=33\n"},
	{"commented", "[Keyboard]\n#Delay=1\n  # Interval=2\n",
		"[Keyboard]\nDelay=500\nInterval=33\n#Delay=1\n  # Interval=2\n"},
	{"spaced_group", "[ Keyboard ]\nDelay=1\n",
		"[ Keyboard ]\nDelay=1\n\n[Keyboard]\nDelay=500\nInterval=33\n"},
	{"header_tail", "[Keyboard] \t\nDelay=1\n", "[Keyboard] \t\nDelay=500\nInterval=33\n"},
	// A backslash joins nothing: the next line is a key of its own.
	{"no_join", "[Keyboard]\nX=1\\\nDelay=2\n", "[Keyboard]\nX=1\\\nDelay=500\nInterval=33\n"},
	{"empty_value", "[Keyboard]\nDelay=\nInterval=  \n",
		"[Keyboard]\nDelay=500\nInterval=  33\n"},
};

class keyfile_edit : public testing::TestWithParam<ini_edit> {};

const char* const keys[] = {"Delay", "Interval"};
const char* const values[] = {"500", "33"};

TEST_P(keyfile_edit, sets_the_two_keys_and_keeps_the_rest)
{
	expect_edit(
		{typra::keyfile_set, typra::keyfile_value, "Keyboard", keys, values}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(table, keyfile_edit, testing::ValuesIn(edits),
	[](const testing::TestParamInfo<ini_edit>& info) { return info.param.name; });

// What GLib 2.74's GKeyFile reads for Keyboard/Delay (null: nothing), and
// the line it fails on (checked with g_key_file_load_from_data).
TEST(keyfile_value, reads_as_gkeyfile_does)
{
	struct {
		const char* text;
		const char* value;
		size_t fault;
	} const cases[] = {
		{"[Keyboard]\nDelay=300\n", "300", 0},
		{"[Keyboard]\nDelay = 300\n", "300", 0},
		{"  [Keyboard]\n\tDelay=300\n", "300", 0},
		{"[Keyboard]\nDelay=300 \n", "300 ", 0},
		{"[Keyboard]\r\nDelay=300\r\n", "300", 0},
		{"[Keyboard]\nDelay=300\nDelay=200\n", "200", 0},
		{"[Keyboard]\nDelay=300\n[Mouse]\n[Keyboard]\nDelay=200\n", "200", 0},
		{"[Keyboard]\nDelay=300", "300", 0},
		{"[Keyboard]\nDelay=300 # no comment\n", "300 # no comment", 0},
		{"[Keyboard]\n#Delay=300\n", nullptr, 0},
		{"[keyboard]\nDelay=300\n", nullptr, 0},
		{"[Keyboard]\ndelay=300\n", nullptr, 0},
		{"[Keyboard]\nDelay[C]=300\n", nullptr, 0},
		{"[Keyboard]\n[Mouse]\nDelay=1\n", nullptr, 0},
		{"", nullptr, 0},
		// Lines GKeyFile fails the whole file on.
		{"Delay=300\n[Keyboard]\n", nullptr, 1},
		{"[Keyboard] # keys\nDelay=300\n", nullptr, 1},
		{"[Keyboard]\nDelay=300\n;c\n", nullptr, 3},
		{"[Keyboard]\nDelay\n", nullptr, 2},
		{"[Keyboard]\n=300\n", nullptr, 2},
		{"[]\nDelay=300\n", nullptr, 1},
		{"[Key[board]\nDelay=300\n", nullptr, 1},
		{"[Keyboard]\nDe]lay=300\n", nullptr, 2},
		{"[Keyboard]\nDelay[C=300\n", nullptr, 2},
		{"[Keyboard]\nEncoding=latin1\n", nullptr, 2},
	};
	for (const auto& c : cases) {
		const std::string text = c.text;
		char out[32] = "unset";
		const bool found = typra::keyfile_value(
			text.data(), text.size(), "Keyboard", "Delay", out, sizeof out);
		EXPECT_EQ(found, c.value != nullptr) << c.text;
		if (c.value) {
			EXPECT_STREQ(out, c.value) << c.text;
		}
		EXPECT_EQ(typra::keyfile_fault(text.data(), text.size()), c.fault) << c.text;
		if (c.fault) {
			char edited[256];
			EXPECT_EQ(typra::keyfile_set(text.data(), text.size(), "Keyboard", keys,
					  values, 2, edited, sizeof edited),
				0u)
				<< c.text;
		}
	}
	const std::string nul("[Keyboard]\nDelay=3\0\n", 20);
	EXPECT_EQ(typra::keyfile_fault(nul.data(), nul.size()), 2u);
}

}  // namespace
