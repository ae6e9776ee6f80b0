/*
 * Holds rcxml_set_repeat and rcxml_read to three tables of documents: ones to edit, ones to refuse
 * and ones only to read. Each row runs as a test of its own, named by the row's name field. Once
 * typra's answer is checked, the same text goes to xmllint, so that the tables and typra's idea of
 * well-formed XML can't drift from libxml2's. Without xmllint those tests end as skipped, or as
 * failed in CI. One more test, outside the tables, covers an output buffer too small for the
 * result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "linux/targets/labwc/rcxml.h"

namespace {

using typra::rcxml_fault;

// These strings must stay above the tables that use them: within one file, objects like these are
// initialized in order of definition, so a table placed first would join strings not yet
// constructed.
const std::string rate30 = "<repeatRate>30</repeatRate>";
const std::string delay500 = "<repeatDelay>500</repeatDelay>";

// Builds the rows about counts and depth, such as 40 values, 17 keyboards or 70 nested elements;
// empty when times is 0 or less.
std::string repeated(const std::string& s, int times)
{
	std::string out;
	for (int i = 0; i < times; ++i)
		out += s;
	return out;
}

// Whether libxml2's xmllint is here; in CI it must be.
bool have_xmllint()
{
	// The result is 0 only when the shell ran and found the command; its output is thrown away to
	// keep it out of the test log.
	if (system("command -v xmllint >/dev/null 2>&1") == 0)
		return true;
	// ADD_FAILURE records the failure without leaving the function, so the caller still goes on to
	// GTEST_SKIP; the test then counts as failed, not skipped. Only the exact value "true" asks
	// for this.
	const char* ci = getenv("CI");
	if (ci && std::string(ci) == "true")
		ADD_FAILURE() << "xmllint is not installed (libxml2-utils)";
	return false;
}

// libxml2's own verdict, as labwc gets it: true when xmllint reads the
// text without a word (a namespace error is only a message, but it leaves
// labwc names it doesn't match).
bool xmllint_reads(const std::string& text)
{
	// A writable array, not a pointer to a literal: mkstemp puts the name it chose over the six
	// X's. Each call gets its own file, so tests running side by side don't overwrite each
	// other's.
	char path[] = "/tmp/typra-rcxml-XXXXXX";
	const int fd = mkstemp(path);
	EXPECT_GE(fd, 0);
	// Written by length, so a NUL byte in the text gets into the file as well. A short write would
	// have xmllint judge a cut-off document, hence the check of the count.
	EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	close(fd);
	// popen hands over only standard output, so without 2>&1 the messages would miss said. --noout
	// keeps xmllint from printing the document itself, which would make said non-empty for a good
	// file too.
	const std::string command = std::string("xmllint --noout ") + path + " 2>&1";
	FILE* p = popen(command.c_str(), "r");
	std::string said;
	char buf[256];
	size_t got = 0;
	// Read to the end before pclose, which waits for the child: with much to say, the child could
	// otherwise be stuck on a full pipe or cut short.
	while ((got = fread(buf, 1, sizeof buf, p)) > 0)
		said.append(buf, got);
	const int status = pclose(p);
	unlink(path);
	// WIFEXITED comes first because WEXITSTATUS means something only after a normal exit. The exit
	// status alone isn't enough: the undeclared_prefix row is a namespace error, which shows up
	// only as a message in said.
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.empty();
}

// rc.xml before, and after the fast preset (30 a second after 500 ms).
struct edit {
	// Becomes part of the test's name, so it must be unique in its table and hold only letters,
	// digits and underscores.
	const char* name;
	std::string in;
	std::string out;
};

// Besides the values, the rows pin where new text goes. When both are missing, the rate comes
// before the delay; in one_missing_value_added the rate follows the delay, because additions go
// after the last child, with the first child's two tabs as indent. In many_values the children
// share the root's line, so there is no indent to copy and the delay gets a bare line break. In
// many_keyboards only the 17th of 17 is opened. In text_split_by_a_comment the element's whole
// content, 2, comment and 5, gives way to a single 30.
const edit edits[] = {
	{"no_file", "",
		"<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</labwc_config>\n"},
	{"values_replaced",
		"<?xml version=\"1.0\"?>\n<labwc_config>\n  <keyboard>\n    "
		"<repeatRate>25</repeatRate>\n    <repeatDelay>600</repeatDelay>\n  "
		"</keyboard>\n</labwc_config>\n",
		"<?xml version=\"1.0\"?>\n<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " +
			delay500 + "\n  </keyboard>\n</labwc_config>\n"},
	{"blanks_and_case_as_the_file_has_them",
		"<labwc_config><keyboard><RepeatRate> 25 "
		"</RepeatRate><repeatdelay>600</repeatdelay>"
		"</keyboard></labwc_config>",
		"<labwc_config><keyboard><RepeatRate>30</RepeatRate><repeatdelay>500</repeatdelay>"
		"</keyboard></labwc_config>"},
	{"added_beside_other_keyboard_settings",
		"<labwc_config>\n  <keyboard>\n    <numlock>on</numlock>\n  </keyboard>\n"
		"</labwc_config>\n",
		"<labwc_config>\n  <keyboard>\n    <numlock>on</numlock>\n    " + rate30 +
			"\n    " + delay500 + "\n  </keyboard>\n</labwc_config>\n"},
	{"one_missing_value_added",
		"<labwc_config>\n\t<keyboard>\n\t\t<repeatDelay>250</repeatDelay>\n\t</keyboard>\n"
		"</labwc_config>\n",
		"<labwc_config>\n\t<keyboard>\n\t\t" + delay500 + "\n\t\t" + rate30 +
			"\n\t</keyboard>\n</labwc_config>\n"},
	{"new_keyboard_after_the_last_element",
		"<labwc_config>\n  <theme>\n    <name>Numix</name>\n  </theme>\n  <!-- end -->\n"
		"</labwc_config>\n",
		"<labwc_config>\n  <theme>\n    <name>Numix</name>\n  </theme>\n  <keyboard>\n   "
		" " + rate30 +
			"\n    " + delay500 + "\n  </keyboard>\n  <!-- end -->\n</labwc_config>\n"},
	{"empty_keyboard_opened", "<labwc_config>\n  <keyboard/>\n</labwc_config>\n",
		"<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</labwc_config>\n"},
	{"empty_values_keep_their_attributes",
		"<labwc_config><keyboard><repeatRate a=\"1\"/><repeatDelay "
		"/></keyboard></labwc_config>",
		"<labwc_config><keyboard><repeatRate a=\"1\">30</repeatRate>" + delay500 +
			"</keyboard></labwc_config>"},
	{"attributes",
		"<labwc_config>\n  <keyboard repeatRate=\"25\" "
		"repeatDelay='600'/>\n</labwc_config>\n",
		"<labwc_config>\n  <keyboard repeatRate=\"30\" "
		"repeatDelay='500'/>\n</labwc_config>\n"},
	{"every_keyboard_and_nothing_else",
		"<labwc_config><keyboard><repeatRate>25</repeatRate></keyboard>"
		"<theme><repeatRate>7</repeatRate></theme>"
		"<keyboard><repeatDelay>600</repeatDelay></keyboard></labwc_config>",
		"<labwc_config><keyboard>" + rate30 +
			"</keyboard><theme><repeatRate>7</repeatRate></theme><keyboard>" +
			delay500 + "</keyboard></labwc_config>"},
	{"lookalikes_in_comments_and_cdata",
		"<labwc_config>\n<!-- <keyboard><repeatRate>1</repeatRate></keyboard> -->\n"
		"<menu><![CDATA[</menu><keyboard>]]></menu>\n<a title=\"x > "
		"y\"/>\n</labwc_config>\n",
		"<labwc_config>\n<!-- <keyboard><repeatRate>1</repeatRate></keyboard> -->\n"
		"<menu><![CDATA[</menu><keyboard>]]></menu>\n<a title=\"x > y\"/>\n<keyboard>\n  " +
			rate30 + "\n  " + delay500 + "\n</keyboard>\n</labwc_config>\n"},
	{"crlf_and_latin1_kept",
		"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<labwc_config>\r\n  "
		"<!-- caf\xe9 -->\r\n  <keyboard>\r\n    <layout>x</layout>\r\n  </keyboard>\r\n"
		"</labwc_config>\r\n",
		"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<labwc_config>\r\n  "
		"<!-- caf\xe9 -->\r\n  <keyboard>\r\n    <layout>x</layout>\r\n    " +
			rate30 + "\r\n    " + delay500 +
			"\r\n  </keyboard>\r\n</labwc_config>\r\n"},
	{"only_a_comment", "<!-- mine -->",
		"<!-- mine -->\n<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</labwc_config>\n"},
	{"openbox_root_and_bom", "\xef\xbb\xbf<openbox_config></openbox_config>",
		"\xef\xbb\xbf<openbox_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</openbox_config>"},
	// libxml2 names elements by their local name: labwc matches that.
	{"namespace_prefixes",
		"<l:labwc_config xmlns:l=\"http://openbox.org/3.4/rc\"><l:keyboard "
		"l:repeatRate=\"25\"><l:repeatDelay/></l:keyboard></l:labwc_config>",
		"<l:labwc_config xmlns:l=\"http://openbox.org/3.4/rc\"><l:keyboard "
		"l:repeatRate=\"30\"><l:repeatDelay>500</l:repeatDelay></l:keyboard></"
		"l:labwc_config>"},
	{"default_namespace", "<labwc_config xmlns=\"http://openbox.org/3.4/rc\"/>",
		"<labwc_config xmlns=\"http://openbox.org/3.4/rc\">\n  <keyboard>\n    " + rate30 +
			"\n    " + delay500 + "\n  </keyboard>\n</labwc_config>"},
	// Each one labwc reads, however many.
	{"many_values",
		"<labwc_config><keyboard>" + repeated("<repeatRate>9</repeatRate>", 40) +
			"</keyboard></labwc_config>",
		"<labwc_config><keyboard>" + repeated(rate30, 40) + "\n" + delay500 +
			"</keyboard></labwc_config>"},
	{"many_keyboards", "<labwc_config>" + repeated("<keyboard/>", 17) + "</labwc_config>",
		"<labwc_config>" + repeated("<keyboard/>", 16) + "<keyboard>\n  " + rate30 +
			"\n  " + delay500 + "\n</keyboard></labwc_config>"},
	{"text_split_by_a_comment",
		"<labwc_config><keyboard><repeatRate>2<!-- x -->5</repeatRate>"
		"<repeatDelay>&#54;00</repeatDelay></keyboard></labwc_config>",
		"<labwc_config><keyboard>" + rate30 + delay500 + "</keyboard></labwc_config>"},
};

class edit_test : public testing::TestWithParam<edit> {};

TEST_P(edit_test, sets_repeat_and_keeps_the_rest)
{
	const edit& e = GetParam();
	// The 512 bytes are room for what the edit adds. In the no_file row the input is empty, so the
	// whole new document has to fit in them.
	std::vector<char> out(e.in.size() + 512);
	typra::rcxml_error error{};
	const size_t n = typra::rcxml_set_repeat(
		e.in.data(), e.in.size(), 30, 500, out.data(), out.size(), error);
	EXPECT_EQ(error.fault, rcxml_fault::none) << error.why;
	// A refused edit returns 0, which makes got empty, so the comparison below fails and shows the
	// text that was expected.
	const std::string got(out.data(), n);
	EXPECT_EQ(got, e.out);
	typra::rcxml_repeat r{};
	// Reads the output, not the input. ASSERT stops here on failure, since r would then hold
	// nothing worth comparing.
	ASSERT_TRUE(typra::rcxml_read(out.data(), n, r, error));
	EXPECT_EQ(r.rate, 30);
	EXPECT_EQ(r.delay, 500);
	// Again: nothing more to change.
	std::vector<char> again(n + 512);
	// Both arguments are evaluated before the string copies a byte, so the buffer is filled by
	// then in either order. This second edit finds both values held: it adds nothing and writes
	// the same numbers over themselves.
	EXPECT_EQ(std::string(again.data(), typra::rcxml_set_repeat(out.data(), n, 30, 500,
						    again.data(), again.size(), error)),
		got);
	// GTEST_SKIP returns from the test body, so it has to come after the checks that don't need
	// xmllint.
	if (!have_xmllint())
		GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
	EXPECT_TRUE(xmllint_reads(got)) << got;
}

// The lambda turns the row's name into the end of the test's name, as in
// table/edit_test.sets_repeat_and_keeps_the_rest/no_file, which can be used to run one row alone.
INSTANTIATE_TEST_SUITE_P(table, edit_test, testing::ValuesIn(edits),
	[](const testing::TestParamInfo<edit>& info) { return info.param.name; });

// Files typra leaves alone; ill_formed when libxml2 refuses them too.
struct refusal {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	std::string in;
	rcxml_fault fault;
	// Where the fault is expected, counted from 1.
	unsigned line;
	// When false, xmllint isn't asked at all: the row makes no claim that libxml2 accepts the
	// text.
	bool ill_formed;
};

const std::string root = "<labwc_config>";
const std::string end = "</labwc_config>";

// utf16 and nul_byte give their length, 8, because a string made from a bare literal ends at the
// first NUL; nul_byte would shrink to "<a>". In duplicate_in_one_namespace, a:k and b:k look
// different, but both prefixes are bound to one URI, so they name the same attribute.
// declaration_later is refused for the line break ahead of its XML declaration, which may only
// open a document.
const refusal refusals[] = {
	{"utf16", std::string("\xff\xfe<\0l\0>\0", 8), rcxml_fault::encoding, 1, false},
	{"nul_byte", std::string("<a>\0</a>", 8), rcxml_fault::encoding, 1, true},
	{"other_encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>" + root + end,
		rcxml_fault::encoding, 1, false},
	{"unclosed", root + "<keyboard>", rcxml_fault::malformed, 1, true},
	{"mismatched", root + "<keyboard></theme>" + end, rcxml_fault::malformed, 1, true},
	{"end_tag_a_prefix_of_its_start", root + "\n<keyboard></key>" + end, rcxml_fault::malformed,
		2, true},
	{"unterminated_comment", root + "<!-- " + end, rcxml_fault::malformed, 1, true},
	{"double_hyphen_in_comment", root + "\n\n<!-- a -- b -->" + end, rcxml_fault::malformed, 3,
		true},
	{"comment_ending_in_3_hyphens", root + "<!-- a --->" + end, rcxml_fault::malformed, 1,
		true},
	{"bare_ampersand", root + "<theme><name>A & B</name></theme>" + end, rcxml_fault::malformed,
		1, true},
	{"undefined_entity", root + "<theme><name>&nbsp;</name></theme>" + end,
		rcxml_fault::malformed, 1, true},
	{"char_ref_no_char", root + "<a>&#1;</a>" + end, rcxml_fault::malformed, 1, true},
	{"duplicate_attribute", root + "<keyboard repeatRate=\"1\" repeatRate=\"2\"/>" + end,
		rcxml_fault::malformed, 1, true},
	{"duplicate_in_one_namespace",
		"<labwc_config xmlns:a=\"http://a.example/u\" xmlns:b=\"http://a.example/u\"><x "
		"a:k=\"1\" b:k=\"2\"/>" +
			end,
		rcxml_fault::malformed, 1, true},
	{"undeclared_prefix", "<l:labwc_config><l:keyboard/></l:labwc_config>",
		rcxml_fault::malformed, 1, true},
	{"invalid_utf8", root + "\n<!-- caf\xe9 -->" + end, rcxml_fault::malformed, 2, true},
	{"overlong_utf8", root + "<a>\xc0\xaf</a>" + end, rcxml_fault::malformed, 1, true},
	{"surrogate", root + "<a>\xed\xa0\x80</a>" + end, rcxml_fault::malformed, 1, true},
	{"control_character", root + "<a>\x01</a>" + end, rcxml_fault::malformed, 1, true},
	{"ascii_with_latin1", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xe9</a>",
		rcxml_fault::malformed, 1, true},
	{"cdata_end_in_text", root + "<a>]]></a>" + end, rcxml_fault::malformed, 1, true},
	{"lt_in_attribute", root + "<a b=\"<\"/>" + end, rcxml_fault::malformed, 1, true},
	{"no_blank_between_attributes", root + "<a b=\"1\"c=\"2\"/>" + end, rcxml_fault::malformed,
		1, true},
	{"unquoted_attribute", "<labwc_config a=b></labwc_config>", rcxml_fault::malformed, 1,
		true},
	{"declaration_later", "\n<?xml version=\"1.0\"?>" + root + end, rcxml_fault::malformed, 2,
		true},
	{"version2", "<?xml version=\"2.0\"?>" + root + end, rcxml_fault::malformed, 1, true},
	{"bad_name", root + "<1a/>" + end, rcxml_fault::malformed, 1, true},
	{"two_roots", root + end + "<b></b>", rcxml_fault::malformed, 1, true},
	{"text_outside_the_root", "rate 30 <labwc_config/>", rcxml_fault::malformed, 1, true},
	{"tag_cutoff", "<labwc_config", rcxml_fault::malformed, 1, true},
	{"other_root", "<config><keyboard><repeatRate>2</repeatRate></keyboard></config>",
		rcxml_fault::not_labwc, 1, false},
	// What labwc would read typra can't tell.
	{"doctype", "<!DOCTYPE labwc_config [<!ENTITY r \"5\">]>" + root + end, rcxml_fault::unsure,
		1, false},
	{"cdata_in_keyboard", root + "<keyboard><![CDATA[x]]></keyboard>" + end,
		rcxml_fault::unsure, 1, false},
	{"namespace_not_plain", "<labwc_config xmlns:l=\"http://a[b/\"/>", rcxml_fault::unsure, 1,
		false},
	{"inner_labwc_config", root + "<a><labwc_config/></a>" + end, rcxml_fault::unsure, 1,
		false},
	{"too_deep", root + repeated("<a>", 70) + repeated("</a>", 70) + end,
		rcxml_fault::too_large, 1, false},
};

class refusal_test : public testing::TestWithParam<refusal> {};

TEST_P(refusal_test, writes_nothing_and_says_why)
{
	const refusal& r = GetParam();
	// Large enough that no refusal is down to the buffer. The longest input, too_deep, is 14 + 70
	// * 3 + 70 * 4 + 15 = 519 bytes, so its too_large is about nesting.
	char out[1024];
	typra::rcxml_error e{};
	EXPECT_EQ(
		typra::rcxml_set_repeat(r.in.data(), r.in.size(), 30, 500, out, sizeof out, e), 0u);
	EXPECT_EQ(e.fault, r.fault) << e.why;
	EXPECT_EQ(e.line, r.line) << e.why;
	EXPECT_STRNE(e.why, "");
	typra::rcxml_repeat held{};
	// The reader must refuse whatever the editor does. It gets the same e and may write to it, so
	// the checks of the editor's fault and line stay above this call.
	EXPECT_FALSE(typra::rcxml_read(r.in.data(), r.in.size(), held, e));
	if (!have_xmllint())
		GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
	if (r.ill_formed) {
		EXPECT_FALSE(xmllint_reads(r.in)) << "libxml2 reads it";
	}
}

INSTANTIATE_TEST_SUITE_P(table, refusal_test, testing::ValuesIn(refusals),
	[](const testing::TestParamInfo<refusal>& info) { return info.param.name; });

// The input, 14 + 15 = 29 bytes, fits in 40, but the rate element alone adds 27. The call must
// then return 0, not the length of a cut-off document.
TEST(rcxml_set_repeat, too_large_when_it_does_not_fit)
{
	const std::string in = "<labwc_config></labwc_config>";
	char out[40];
	typra::rcxml_error e{};
	EXPECT_EQ(typra::rcxml_set_repeat(in.data(), in.size(), 30, 500, out, sizeof out, e), 0u);
	EXPECT_EQ(e.fault, rcxml_fault::too_large);
}

// What labwc reads: each text's atoi(), the last one winning; blank text
// and what isn't a keyboard's are not read.
constexpr int unset = typra::rcxml_unset;
struct reading {
	const char* name;
	std::string in;
	// unset when no text gives a value, which differs from 0: as_atoi expects 0 because atoi()
	// finds no number in "fast".
	int rate;
	int delay;
};

// In last_wins the second keyboard's attribute, 40, comes after the first one's 25. In
// attribute_before_children the attribute is read first, so the child's 25 wins. In each_text_node
// the processing instruction splits the text in two, 2 and then 7, which reads as 7 and not 27. In
// references_read the attribute's two references are the digits 3 and 1, giving 31, and the
// delay's text becomes " 400", whose leading blank atoi() passes over.
const reading readings[] = {
	{"nothing", "<labwc_config><theme/></labwc_config>", unset, unset},
	{"last_wins",
		"<labwc_config><keyboard><repeatRate>25</repeatRate></keyboard><keyboard "
		"repeatRate=\"40\"><repeatDelay>300</repeatDelay></keyboard></labwc_config>",
		40, 300},
	{"attribute_before_children",
		"<labwc_config><keyboard repeatRate=\"40\"><repeatRate>25</repeatRate></keyboard>"
		"</labwc_config>",
		25, unset},
	{"as_atoi",
		"<labwc_config><keyboard><repeatRate>fast</repeatRate><repeatDelay> 250ms "
		"</repeatDelay></keyboard></labwc_config>",
		0, 250},
	{"blank_and_empty_skipped",
		"<labwc_config><keyboard><repeatRate>20</repeatRate><repeatRate>\n "
		"</repeatRate><repeatRate/><repeatDelay>300</repeatDelay><repeatDelay "
		"/></keyboard></labwc_config>",
		20, 300},
	{"references_read",
		"<labwc_config><keyboard repeatRate=\"&#51;&#x31;\"><repeatDelay>&#32;4&#48;0"
		"</repeatDelay></keyboard></labwc_config>",
		31, 400},
	{"each_text_node",
		"<labwc_config><keyboard><repeatRate>2<?x y?>7</repeatRate></keyboard>"
		"</labwc_config>",
		7, unset},
	{"negative",
		"<labwc_config><keyboard><repeatRate>-3</repeatRate></keyboard></labwc_config>", -3,
		unset},
	{"nested_elsewhere",
		"<labwc_config><theme><keyboard><repeatRate>9</repeatRate></keyboard></theme>"
		"<keyboard><x><repeatRate>8</repeatRate></x></keyboard></labwc_config>",
		unset, unset},
	{"namespace_declaration_is_no_attribute",
		"<labwc_config><keyboard xmlns:repeatRate=\"http://a.example/7\"/></labwc_config>",
		unset, unset},
};

class read_test : public testing::TestWithParam<reading> {};

TEST_P(read_test, as_labwc_reads_it)
{
	const reading& r = GetParam();
	// Starts as 0 and 0, not unset, so the rows that expect unset also show that rcxml_read stores
	// it itself.
	typra::rcxml_repeat held{};
	typra::rcxml_error e{};
	ASSERT_TRUE(typra::rcxml_read(r.in.data(), r.in.size(), held, e)) << e.why;
	EXPECT_EQ(held.rate, r.rate);
	EXPECT_EQ(held.delay, r.delay);
	if (!have_xmllint())
		GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
	// A row libxml2 rejects would say nothing about labwc, which reads none of such a file.
	EXPECT_TRUE(xmllint_reads(r.in));
}

INSTANTIATE_TEST_SUITE_P(table, read_test, testing::ValuesIn(readings),
	[](const testing::TestParamInfo<reading>& info) { return info.param.name; });

}  // namespace
