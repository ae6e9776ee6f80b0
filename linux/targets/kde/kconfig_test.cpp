/*
 * Runs the KConfig reader and editor over tables of small kcminputrc texts. One table fixes what
 * kconfig_value reads for RepeatRate in [Keyboard]; the other gives kconfig_set an input and the
 * exact bytes it must produce, or the lock that makes it refuse. An accepted edit is fed back in
 * as the next input, so the second table also shows that repeating an edit is a no-op. Separate
 * tests cover output buffers of no bytes or too few, and the index reported for an immutable key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "linux/targets/kde/kconfig.h"

namespace {

// value is compared only when found is true; rows that expect a miss hold "" just to fill the
// field.
struct kconfig_line {
	const char* ini;
	bool found;
	const char* value;
};

// The second row needs the blanks round '=' and the carriage return trimmed to give "2". In the
// fourth, a longer name with the same start and a bare key without '=' must both miss. In the
// last, the later duplicate wins, 30 over 9.
const kconfig_line kconfig_cases[] = {
	{"[Keyboard]\nRepeatRate=30\n", true, "30"},
	{"[Mouse]\nRepeatRate=9\n\n[Keyboard]\nNumLock=2\nRepeatRate = 2 \r\n", true, "2"},
	{"[Keyboard]\nRepeatRate=9\n[Keyboard][Sub]\nRepeatRate=1\n", true, "9"},
	{"[Keyboard]\nRepeatRateX=9\nRepeatRate", false, ""},
	{"[Mouse]\nRepeatRate=30\n", false, ""},
	{"RepeatRate=30\n", false, ""},
	{"[Keyboard]\nRepeatRate=26.7", true, "26.7"},  // no final line ending
	{"[Keyboard]\nRepeatRate=9\nRepeatRate=30\n", true, "30"},
};

class kconfig_test : public testing::TestWithParam<kconfig_line> {};

TEST_P(kconfig_test, reads_the_key_of_its_group_back)
{
	const kconfig_line& c = GetParam();
	char out[16] = "";
	EXPECT_EQ(typra::kconfig_value(
			  c.ini, std::strlen(c.ini), "Keyboard", "RepeatRate", out, sizeof out),
		c.found)
		<< c.ini;
	if (c.found) {
		EXPECT_STREQ(out, c.value) << c.ini;
	}
}

INSTANTIATE_TEST_SUITE_P(table, kconfig_test, testing::ValuesIn(kconfig_cases));

TEST(kde, an_output_of_no_bytes_is_left_alone)
{
	const char ini[] = "[Keyboard]\nRepeatRate=30\n";
	char out[4] = "abc";
	// Finding the key and having room for its value are separate answers: with size 0 the call
	// still returns true, yet not even a NUL may be written.
	EXPECT_TRUE(typra::kconfig_value(ini, sizeof ini - 1, "Keyboard", "RepeatRate", out, 0));
	EXPECT_STREQ(out, "abc");
}

}  // namespace

namespace {

// Parallel to values by index. The order shows in the results: missing keys are added in this
// order, and a locked key is reported by its index here.
const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
const char* const values[] = {"500", "30", "repeat"};

struct edit {
	const char* name;
	const char* in;
	const char* out;  // null: refused
	typra::kconfig_lock locked;
};

constexpr typra::kconfig_lock none = typra::kconfig_lock::none;

// In "in_place" the blanks round 300 stay and the added lines go before the blank line that
// precedes [Mouse]. In "deleted" RepeatRate=9 becomes 30 where it stands, but the [$d] after it
// still removes the key, so a second RepeatRate=30 is added at the end. In "other_immutable" the
// [$i] is on the [de] key, which locks nothing for the plain one.
const edit edit_cases[] = {
	{"no_file", "", "[Keyboard]\nRepeatDelay=500\nRepeatRate=30\nKeyRepeat=repeat\n", none},
	{"other_group", "[Mouse]\nX=1",
		"[Mouse]\nX=1\n\n[Keyboard]\nRepeatDelay=500\nRepeatRate=30\nKeyRepeat=repeat\n",
		none},
	{"in_place", "# c\n[Keyboard]\nRepeatDelay = 300  \nNumLock=0\n\n[Mouse]\nRepeatRate=1\n",
		"# c\n[Keyboard]\nRepeatDelay = 500  \nNumLock=0\nRepeatRate=30\nKeyRepeat=repeat\n"
		"\n[Mouse]\nRepeatRate=1\n",
		none},
	{"crlf", "[Keyboard]\r\nRepeatRate=40\r\n",
		"[Keyboard]\r\nRepeatRate=30\r\nRepeatDelay=500\r\nKeyRepeat=repeat\r\n", none},
	{"empty_value", "[Keyboard]\nRepeatRate=  \r\nRepeatDelay=500\nKeyRepeat=repeat",
		"[Keyboard]\nRepeatRate=30  \r\nRepeatDelay=500\nKeyRepeat=repeat", none},
	// Every line that sets one, in each section of the group.
	{"duplicates",
		"[Keyboard]\nRepeatRate=9\n[Mouse]\nA=1\n[Keyboard]\nRepeatRate=8\nRepeatDelay=1\n"
		"KeyRepeat=nothing\n",
		"[Keyboard]\nRepeatRate=30\n[Mouse]\nA=1\n[Keyboard]\nRepeatRate=30\nRepeatDelay="
		"500\n"
		"KeyRepeat=repeat\n",
		none},
	{"escapes", "[Keyb\\x6fard]\nRepeat\\x52ate=3\\x30\nRepeatDelay=\\s1\\s\nKeyRepeat=x\n",
		"[Keyb\\x6fard]\nRepeat\\x52ate=30\nRepeatDelay=500\nKeyRepeat=repeat\n", none},
	{"nested", "[Keyboard][Sub]\nRepeatRate=9\n",
		"[Keyboard][Sub]\nRepeatRate=9\n\n[Keyboard]\nRepeatDelay=500\nRepeatRate=30\n"
		"KeyRepeat=repeat\n",
		none},
	{"locale",
		"[Keyboard]\nRepeatRate[de]=9\nRepeatRate[]=8\nRepeatDelay=500\nKeyRepeat=repeat\n",
		"[Keyboard]\nRepeatRate[de]=9\nRepeatRate[]=30\nRepeatDelay=500\nKeyRepeat="
		"repeat\n",
		none},
	{"deleted", "[Keyboard]\nRepeatRate=9\nRepeatRate[$d]\nRepeatDelay=500\nKeyRepeat=repeat\n",
		"[Keyboard]\nRepeatRate=30\nRepeatRate[$d]\nRepeatDelay=500\nKeyRepeat=repeat\n"
		"RepeatRate=30\n",
		none},
	// An ill-formed header keeps the group; a key with a space is another.
	{"ill_formed", "[Keyboard]\n[Mouse\nRepeatRate [$i]=9\n",
		"[Keyboard]\n[Mouse\nRepeatRate [$i]=9\nRepeatDelay=500\nRepeatRate=30\n"
		"KeyRepeat=repeat\n",
		none},
	{"group_immutable", "[Keyboard][$i]\nRepeatRate=9\n", nullptr, typra::kconfig_lock::group},
	{"late_immutable", "[Keyboard]\nRepeatRate=9\n[Keyboard][$i]\n", nullptr,
		typra::kconfig_lock::group},
	{"key_immutable", "[Keyboard]\nRepeatRate=9\nKeyRepeat[$i]=repeat\n", nullptr,
		typra::kconfig_lock::key},
	{"file_immutable", "[$i]\n[Mouse]\nA=1\n", nullptr, typra::kconfig_lock::file},
	{"other_immutable", "[Mouse][$i]\nA=1\n[Keyboard]\nRepeatRate[$i][de]=1\n",
		"[Mouse][$i]\nA=1\n[Keyboard]\nRepeatRate[$i][de]=1\nRepeatDelay=500\n"
		"RepeatRate=30\nKeyRepeat=repeat\n",
		none},
};

class kconfig_edit_test : public testing::TestWithParam<edit> {};

TEST_P(kconfig_edit_test, sets_the_keys_and_keeps_every_other_byte)
{
	const edit& c = GetParam();
	char out[512];
	const typra::kconfig_edit e = typra::kconfig_set(
		c.in, std::strlen(c.in), "Keyboard", keys, values, 3, out, sizeof out);
	// Compared before the refused rows return, so they must give the right reason as well as no
	// text.
	EXPECT_EQ(e.locked, c.locked);
	if (!c.out) {
		EXPECT_EQ(e.n, 0U);
		return;
	}
	// Stops here on 0, since the second edit would otherwise start from an empty text and prove
	// nothing.
	ASSERT_GT(e.n, 0U);
	// The length comes from e.n; the test doesn't count on a NUL after the text.
	EXPECT_EQ(std::string(out, e.n), c.out);
	// A second edit changes nothing.
	char again[512];
	const typra::kconfig_edit a =
		typra::kconfig_set(out, e.n, "Keyboard", keys, values, 3, again, sizeof again);
	EXPECT_EQ(std::string(again, a.n), std::string(out, e.n));
}

// gtest builds test names from these, so each row's name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(table, kconfig_edit_test, testing::ValuesIn(edit_cases),
	[](const testing::TestParamInfo<edit>& i) { return std::string(i.param.name); });

TEST(kconfig_set, the_immutable_key_is_named)
{
	const char in[] = "[Keyboard]\nKeyRepeat[$i]=repeat\n";
	char out[256];
	EXPECT_EQ(
		typra::kconfig_set(in, sizeof in - 1, "Keyboard", keys, values, 3, out, sizeof out)
			.key,
		2U);
}

TEST(kconfig_set, an_output_too_small_gives_nothing)
{
	const char in[] = "[Keyboard]\nRepeatRate=9\n";
	// Exactly the input's 24 bytes. The result needs 58: one more for 30 in place of 9, 16 for the
	// RepeatDelay line and 17 for KeyRepeat.
	char out[24];
	const typra::kconfig_edit e =
		typra::kconfig_set(in, sizeof in - 1, "Keyboard", keys, values, 3, out, sizeof out);
	EXPECT_EQ(e.n, 0U);
	// No lock together with n == 0 is how a caller tells lack of room from a refusal.
	EXPECT_EQ(e.locked, typra::kconfig_lock::none);
}

}  // namespace
