/*
 * Checks the QSettings-style INI reader and writer on texts in memory, then the LXQt target on
 * real files. The edits table gives a text before and after the two keys are set; the second table
 * gives what is read for one key. The last test runs lxqt_apply under a temporary HOME, with
 * fake_rewrite standing in for the file steps so that a failing read-back can be had at will.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "kbdservice/setting.h"
#include "linux/io/rewriteiofake.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/targets/lxqt/lxqt.h"
#include "linux/targets/lxqt/qsettings.h"
#include "tests/fakes/iniedit.h"

namespace {

// Set to delay=500 and interval=33; each output is what Qt 5's QSettings
// then reads as those two, with every other key as it was.
const ini_edit edits[] = {
	{"no_file", "", "[Keyboard]\ndelay=500\ninterval=33\n"},
	{"in_place", "[Keyboard]\ndelay=300\ninterval=40\n",
		"[Keyboard]\ndelay=500\ninterval=33\n"},
	{"section_added", "[General]\nx=1\n",
		"[General]\nx=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"no_last_newline", "[General]\nx=1",
		"[General]\nx=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"blank_last_line", "[General]\nx=1\n\n",
		"[General]\nx=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"keys_added", "# c\n[Keyboard]\nbeep=false\n\n[Mouse]\nsize=24\n",
		"# c\n[Keyboard]\nbeep=false\ndelay=500\ninterval=33\n\n[Mouse]\nsize=24\n"},
	{"spaces_and_crlf", "[ Keyboard ]\r\n  delay = 300  \r\ninterval=40 ; fast\r\n",
		"[ Keyboard ]\r\ndelay=500\r\ninterval=33\r\n"},
	{"every_section", "[Keyboard]\ndelay=1\n[Mouse]\na=1\n[Keyboard]\ndelay=2\n",
		"[Keyboard]\ndelay=500\n[Mouse]\na=1\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"other_case", "[keyboard]\ndelay=1\n",
		"[keyboard]\ndelay=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"other_key_case", "[Keyboard]\nDelay=1\n",
		"[Keyboard]\nDelay=1\ndelay=500\ninterval=33\n"},
	{"commented_key", "[Keyboard]\n;delay=1\n",
		"[Keyboard]\ndelay=500\ninterval=33\n;delay=1\n"},
	{"continued_value", "[Keyboard]\ndelay=3\\\n00\ninterval=40\n",
		"[Keyboard]\ndelay=500\ninterval=33\n"},
	{"general_keys", "delay=1\n[Keyboard]\n", "delay=1\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"last_key_at_end", "[Keyboard]\nbeep=false",
		"[Keyboard]\nbeep=false\ndelay=500\ninterval=33\n"},
	{"cr_lines", "[Keyboard]\rdelay=300\r", "[Keyboard]\rdelay=500\rinterval=33\r"},
	{"joined_last", "[Keyboard]\nbeep=1\\\n",
		"[Keyboard]\nbeep=1\\\n\ndelay=500\ninterval=33\n"},
	{"joined_end", "a=1\\", "a=1\\\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"subgroup", "[Keyboard/sub]\ndelay=1\n",
		"[Keyboard/sub]\ndelay=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	// Headers as Qt reads them: a comment after one, an escape in one.
	{"commented_header", "[Mouse] ; pointer\ndelay=1\n",
		"[Mouse] ; pointer\ndelay=1\n\n[Keyboard]\ndelay=500\ninterval=33\n"},
	{"header_comment", "[Keyboard] ; keys\ndelay=1\n",
		"[Keyboard] ; keys\ndelay=500\ninterval=33\n"},
	{"escaped_header", "[%4Beyboard]\ndelay=1\n", "[%4Beyboard]\ndelay=500\ninterval=33\n"},
	{"unclosed_header", "[Keyboard\ndelay=1\n", "[Keyboard\ndelay=500\ninterval=33\n"},
};

// Adds nothing to the gtest fixture: it gives the table's tests a suite name and a row of type
// ini_edit.
class qsettings_edit : public testing::TestWithParam<ini_edit> {};

// Paired by index with values: delay gets 500, interval 33.
const char* const keys[] = {"delay", "interval"};
const char* const values[] = {"500", "33"};

// Two rows show why whole lines matter. In continued_value the backslash makes "delay=3\" and "00"
// one line, so both go when delay is rewritten. In joined_last the new keys follow "beep=1\", and
// the blank line between keeps delay=500 from becoming part of beep's value.
TEST_P(qsettings_edit, sets_the_two_keys_and_keeps_the_rest)
{
	expect_edit({typra::qsettings_set, typra::qsettings_value, "Keyboard", keys, values},
		GetParam());
}

// The row's name ends the test's name, so each must be unique and made of letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(table, qsettings_edit, testing::ValuesIn(edits),
	[](const testing::TestParamInfo<ini_edit>& info) { return info.param.name; });

// What Qt 5's QSettings reads for Keyboard/delay (null: nothing).
TEST(qsettings_value, reads_as_qt_does)
{
	// A header is cut at its first ';' before the ']' is looked for: "[Key;board]" names Key,
	// while "[Keyboard;]" still names Keyboard. In "x=1\" followed by "delay=300" the second line
	// belongs to x's value, so delay is never set.
	struct {
		// A std::string, since one case has a NUL inside. Its length of 22 is given by hand: 11
		// bytes of header line, 5 of "delay", the NUL, "=300" and the newline. The key is then six
		// bytes long and isn't delay.
		std::string ini;
		const char* value;
	} const cases[] = {
		{"[Keyboard]\ndelay=300\n", "300"},
		{"[Keyboard]\ndelay = 300\n", "300"},
		{"[Keyboard]\n  delay=300  \n", "300"},
		{"[ Keyboard ]\ndelay=300\n", "300"},
		{"[Keyboard]\ndelay=300\n[Keyboard]\ndelay=200\n", "200"},
		{"[Keyboard]\ndelay=300\ndelay=200\n", "200"},
		{"[Keyboard]\ndelay=\"300\"\n", "300"},
		{"[Keyboard]\ndelay=300 ; c\n", "300"},
		{"[Keyboard]\ndelay=300", "300"},
		{"[Keyboard]\rdelay=300\r", "300"},
		{"[Keyboard]\ndelay=5\\\n00\n", "500"},
		{"[Keyboard]\ndelay=5\\\r\n00\r\n", "500"},
		{"[Keyboard]\ndelay=300\\", "300"},
		{"[Keyboard]\nx=1\\\ndelay=300\n", nullptr},
		{"[keyboard]\ndelay=300\n", nullptr},
		{"[Keyboard]\nDelay=300\n", nullptr},
		{"[Keyboard]\n;delay=300\n", nullptr},
		{"delay=1\n[Keyboard]\n", nullptr},
		{"[Keyboard/sub]\ndelay=1\n", nullptr},
		{"[Keyboard]\n[Mouse]\ndelay=1\n", nullptr},
		{"", nullptr},
		// Each header as Qt 5 reads it (checked with QSettings).
		{"[Mouse] ; pointer\ndelay=1\n", nullptr},
		{"[Keyboard] ; keys\ndelay=300\n", "300"},
		{"[Key;board]\ndelay=1\n", nullptr},
		{"[Keyboard;]\ndelay=300\n", "300"},
		{"[Keyboard\ndelay=300\n", "300"},
		{"  [Keyboard]\ndelay=300\n", "300"},
		{"[Keyboard]]\ndelay=300\n", "300"},
		{"[Key]board]\ndelay=1\n", nullptr},
		{"[Keyboard]delay=9\ndelay=300\n", "300"},
		{"[%4Beyboard]\ndelay=300\n", "300"},
		{"[%4beyboard]\ndelay=300\n", "300"},
		{"[%U004Beyboard]\ndelay=300\n", "300"},
		{"[%u004Beyboard]\ndelay=1\n", nullptr},
		{"[Key\\board]\ndelay=1\n", nullptr},
		{"[Keyboard]\n%64elay=300\n", "300"},
		{std::string("[Keyboard]\ndelay\0=300\n", 22), nullptr},
	};
	for (const auto& c : cases) {
		const std::string ini = c.ini;
		// Starts as a text no case expects, so a true result that left the buffer alone would fail
		// the comparison below.
		char out[16] = "unset";
		const bool found = typra::qsettings_value(
			ini.data(), ini.size(), "Keyboard", "delay", out, sizeof out);
		EXPECT_EQ(found, c.value != nullptr) << c.ini;
		// With no value found, qsettings_value returns before it touches out, so there is nothing
		// to compare.
		if (c.value) {
			EXPECT_STREQ(out, c.value) << c.ini;
		}
	}
}

// The target on a HOME of the test's own: session.conf written, or left
// alone with the line saying why; the read-back through the seam.
TEST(lxqt_apply, writes_or_says_why)
{
	// An array, not a pointer to a literal: mkdtemp writes the name it picks over the six X's.
	char dir[] = "/tmp/typra-lxqtXXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string home = dir;
	const std::string conf = home + "/.config/lxqt/session.conf";
	// Must match the ending lxqt.cpp passes to ini_write, byte for byte. Rows that apply expect an
	// empty line without it.
	const std::string tail = "; lxqt-session sets the repeat it holds when it starts";
	// Makes the directory too, since each row starts without one. An ASSERT failing in here leaves
	// only the lambda; the test itself goes on.
	auto put = [&](const std::string& text) {
		ASSERT_EQ(std::system(("mkdir -p '" + home + "/.config/lxqt'").c_str()), 0);
		const int fd = open(conf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
		close(fd);
	};
	// One long comment line to the INI reader, so its size is what the row is about, not its text.
	const std::string big(70000, ';');
	struct row {
		const char* name;
		std::function<void()> setup;
		// An errno value, or 0 for a read-back that works.
		int read_error;  // the read-back fails with it
		bool applied;
		std::string says;  // the line; for a file left, its bytes stay
	};
	const row rows[] = {
		{"no_file", [] {}, 0, true, ""},
		{"edited", [&] { put("[Mouse] ; pointer\ndelay=1\n"); }, 0, true, ""},
		{"too_large", [&] { put(big); }, 0, false,
			conf + ": larger than typra reads; left alone" + tail},
		{"fifo",
			[&] {
				// Writing an empty file first gets the directory made; the file then gives its
				// name to the FIFO.
				put("");
				ASSERT_EQ(unlink(conf.c_str()), 0);
				ASSERT_EQ(mkfifo(conf.c_str(), 0600), 0);
			},
			0, false,
			conf + ": not a regular file (a FIFO or device?), not read; left alone" +
				tail},
		{"read_back_fails", [&] { put("[Keyboard]\ndelay=1\n"); }, EACCES, false,
			conf + " can't be read back (Permission denied): it may have changed" +
				tail},
	};
	const char* old_home = std::getenv("HOME");
	// Copied before setenv, which may invalidate the text getenv points to. From then on old_home
	// only tells whether HOME was set.
	const std::string keep_home = old_home ? old_home : "";
	setenv("HOME", dir, 1);
	setenv("XDG_CONFIG_HOME", "", 1);  // empty: ~/.config
	for (const row& r : rows) {
		// Clears what the row before left, so no_file really finds none and put never opens an old
		// FIFO.
		ASSERT_EQ(std::system(("rm -rf '" + home + "/.config'").c_str()), 0);
		r.setup();
		char before[128] = "";
		size_t n = 0;
		const bool existed = typra::read_file(conf.c_str(), before, sizeof before, n) == 0;
		// lxqt_apply doesn't look at its session; the desktop's name is set only to make a
		// plausible one.
		typra::session s{};
		s.current_desktop = "LXQt";
		const typra::setting want = typra::decode(0x0100);  // 500 ms, 30.0 a second
		fake_rewrite io;
		// A new fake for each row, so that one row's error can't reach the next.
		io.read_error = r.read_error;
		char detail[512] = "";
		// EXPECT rather than ASSERT here and below: a failing row must not keep the others, or the
		// clean-up at the end, from running.
		EXPECT_EQ(typra::lxqt_apply(io, s, want, detail, sizeof detail), r.applied)
			<< r.name;
		EXPECT_EQ(std::string(detail), r.says) << r.name;
		char after[128] = "";
		size_t m = 0;
		const int error = typra::read_file(conf.c_str(), after, sizeof after, m);
		// A read-back fails after the text has been written, so that row must find the new delay
		// in the file even though lxqt_apply returned false.
		if (r.applied || r.read_error) {
			EXPECT_EQ(error, 0) << r.name;
			char held[16] = "";
			// Reads the bytes read_file got from the disk, not through io, so the error put into
			// the fake has no part in this check.
			EXPECT_TRUE(typra::qsettings_value(
				after, m, "Keyboard", "delay", held, sizeof held))
				<< r.name;
			EXPECT_STREQ(held, "500") << r.name;
		} else if (existed) {
			EXPECT_EQ(std::string(after, m), std::string(before, n)) << r.name;
		}
	}
	// Put back for whatever else runs in this process.
	if (old_home)
		setenv("HOME", keep_home.c_str(), 1);
	unsetenv("XDG_CONFIG_HOME");
	ASSERT_EQ(std::system(("rm -rf '" + home + "'").c_str()), 0);
}

}  // namespace
