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

using typra::rcxmlfault;

const std::string rate30 = "<repeatRate>30</repeatRate>";
const std::string delay500 = "<repeatDelay>500</repeatDelay>";

std::string repeated(const std::string& s, int times)
{
	std::string out;
	for (int i = 0; i < times; ++i)
		out += s;
	return out;
}

// Whether libxml2's xmllint is here; in CI it must be.
bool havexmllint()
{
	if (system("command -v xmllint >/dev/null 2>&1") == 0)
		return true;
	const char* ci = getenv("CI");
	if (ci && std::string(ci) == "true")
		ADD_FAILURE() << "xmllint is not installed (libxml2-utils)";
	return false;
}

// libxml2's own verdict, as labwc gets it: true when xmllint reads the
// text without a word (a namespace error is only a message, but it leaves
// labwc names it doesn't match).
bool xmllintreads(const std::string& text)
{
	char path[] = "/tmp/typra-rcxml-XXXXXX";
	const int fd = mkstemp(path);
	EXPECT_GE(fd, 0);
	EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	close(fd);
	const std::string command = std::string("xmllint --noout ") + path + " 2>&1";
	FILE* p = popen(command.c_str(), "r");
	std::string said;
	char buf[256];
	size_t got = 0;
	while ((got = fread(buf, 1, sizeof buf, p)) > 0)
		said.append(buf, got);
	const int status = pclose(p);
	unlink(path);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.empty();
}

// rc.xml before, and after the fast preset (30 a second after 500 ms).
struct edit {
	const char* name;
	std::string in;
	std::string out;
};

const edit edits[] = {
	{"nofile", "",
		"<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</labwc_config>\n"},
	{"valuesreplaced",
		"<?xml version=\"1.0\"?>\n<labwc_config>\n  <keyboard>\n    "
		"<repeatRate>25</repeatRate>\n    <repeatDelay>600</repeatDelay>\n  "
		"</keyboard>\n</labwc_config>\n",
		"<?xml version=\"1.0\"?>\n<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " +
			delay500 + "\n  </keyboard>\n</labwc_config>\n"},
	{"blanksandcaseasthefilehasthem",
		"<labwc_config><keyboard><RepeatRate> 25 "
		"</RepeatRate><repeatdelay>600</repeatdelay>"
		"</keyboard></labwc_config>",
		"<labwc_config><keyboard><RepeatRate>30</RepeatRate><repeatdelay>500</repeatdelay>"
		"</keyboard></labwc_config>"},
	{"addedbesideotherkeyboardsettings",
		"<labwc_config>\n  <keyboard>\n    <numlock>on</numlock>\n  </keyboard>\n"
		"</labwc_config>\n",
		"<labwc_config>\n  <keyboard>\n    <numlock>on</numlock>\n    " + rate30 +
			"\n    " + delay500 + "\n  </keyboard>\n</labwc_config>\n"},
	{"onemissingvalueadded",
		"<labwc_config>\n\t<keyboard>\n\t\t<repeatDelay>250</repeatDelay>\n\t</keyboard>\n"
		"</labwc_config>\n",
		"<labwc_config>\n\t<keyboard>\n\t\t" + delay500 + "\n\t\t" + rate30 +
			"\n\t</keyboard>\n</labwc_config>\n"},
	{"newkeyboardafterthelastelement",
		"<labwc_config>\n  <theme>\n    <name>Numix</name>\n  </theme>\n  <!-- end -->\n"
		"</labwc_config>\n",
		"<labwc_config>\n  <theme>\n    <name>Numix</name>\n  </theme>\n  <keyboard>\n   "
		" " + rate30 +
			"\n    " + delay500 + "\n  </keyboard>\n  <!-- end -->\n</labwc_config>\n"},
	{"emptykeyboardopened", "<labwc_config>\n  <keyboard/>\n</labwc_config>\n",
		"<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</labwc_config>\n"},
	{"emptyvalueskeeptheirattributes",
		"<labwc_config><keyboard><repeatRate a=\"1\"/><repeatDelay "
		"/></keyboard></labwc_config>",
		"<labwc_config><keyboard><repeatRate a=\"1\">30</repeatRate>" + delay500 +
			"</keyboard></labwc_config>"},
	{"attributes",
		"<labwc_config>\n  <keyboard repeatRate=\"25\" "
		"repeatDelay='600'/>\n</labwc_config>\n",
		"<labwc_config>\n  <keyboard repeatRate=\"30\" "
		"repeatDelay='500'/>\n</labwc_config>\n"},
	{"everykeyboardandnothingelse",
		"<labwc_config><keyboard><repeatRate>25</repeatRate></keyboard>"
		"<theme><repeatRate>7</repeatRate></theme>"
		"<keyboard><repeatDelay>600</repeatDelay></keyboard></labwc_config>",
		"<labwc_config><keyboard>" + rate30 +
			"</keyboard><theme><repeatRate>7</repeatRate></theme><keyboard>" +
			delay500 + "</keyboard></labwc_config>"},
	{"lookalikesincommentsandcdata",
		"<labwc_config>\n<!-- <keyboard><repeatRate>1</repeatRate></keyboard> -->\n"
		"<menu><![CDATA[</menu><keyboard>]]></menu>\n<a title=\"x > "
		"y\"/>\n</labwc_config>\n",
		"<labwc_config>\n<!-- <keyboard><repeatRate>1</repeatRate></keyboard> -->\n"
		"<menu><![CDATA[</menu><keyboard>]]></menu>\n<a title=\"x > y\"/>\n<keyboard>\n  " +
			rate30 + "\n  " + delay500 + "\n</keyboard>\n</labwc_config>\n"},
	{"crlfandlatin1kept",
		"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<labwc_config>\r\n  "
		"<!-- caf\xe9 -->\r\n  <keyboard>\r\n    <layout>x</layout>\r\n  </keyboard>\r\n"
		"</labwc_config>\r\n",
		"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<labwc_config>\r\n  "
		"<!-- caf\xe9 -->\r\n  <keyboard>\r\n    <layout>x</layout>\r\n    " +
			rate30 + "\r\n    " + delay500 +
			"\r\n  </keyboard>\r\n</labwc_config>\r\n"},
	{"onlyacomment", "<!-- mine -->",
		"<!-- mine -->\n<labwc_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</labwc_config>\n"},
	{"openboxrootandbom", "\xef\xbb\xbf<openbox_config></openbox_config>",
		"\xef\xbb\xbf<openbox_config>\n  <keyboard>\n    " + rate30 + "\n    " + delay500 +
			"\n  </keyboard>\n</openbox_config>"},
	// libxml2 names elements by their local name: labwc matches that.
	{"namespaceprefixes",
		"<l:labwc_config xmlns:l=\"http://openbox.org/3.4/rc\"><l:keyboard "
		"l:repeatRate=\"25\"><l:repeatDelay/></l:keyboard></l:labwc_config>",
		"<l:labwc_config xmlns:l=\"http://openbox.org/3.4/rc\"><l:keyboard "
		"l:repeatRate=\"30\"><l:repeatDelay>500</l:repeatDelay></l:keyboard></"
		"l:labwc_config>"},
	{"defaultnamespace", "<labwc_config xmlns=\"http://openbox.org/3.4/rc\"/>",
		"<labwc_config xmlns=\"http://openbox.org/3.4/rc\">\n  <keyboard>\n    " + rate30 +
			"\n    " + delay500 + "\n  </keyboard>\n</labwc_config>"},
	// Each one labwc reads, however many.
	{"manyvalues",
		"<labwc_config><keyboard>" + repeated("<repeatRate>9</repeatRate>", 40) +
			"</keyboard></labwc_config>",
		"<labwc_config><keyboard>" + repeated(rate30, 40) + "\n" + delay500 +
			"</keyboard></labwc_config>"},
	{"manykeyboards", "<labwc_config>" + repeated("<keyboard/>", 17) + "</labwc_config>",
		"<labwc_config>" + repeated("<keyboard/>", 16) + "<keyboard>\n  " + rate30 +
			"\n  " + delay500 + "\n</keyboard></labwc_config>"},
	{"textsplitbyacomment",
		"<labwc_config><keyboard><repeatRate>2<!-- x -->5</repeatRate>"
		"<repeatDelay>&#54;00</repeatDelay></keyboard></labwc_config>",
		"<labwc_config><keyboard>" + rate30 + delay500 + "</keyboard></labwc_config>"},
};

class edittest : public testing::TestWithParam<edit> {};

TEST_P(edittest, setsrepeatandkeepstherest)
{
	const edit& e = GetParam();
	std::vector<char> out(e.in.size() + 512);
	typra::rcxmlerror error{};
	const size_t n = typra::rcxmlsetrepeat(
		e.in.data(), e.in.size(), 30, 500, out.data(), out.size(), error);
	EXPECT_EQ(error.fault, rcxmlfault::none) << error.why;
	const std::string got(out.data(), n);
	EXPECT_EQ(got, e.out);
	typra::rcxmlrepeat r{};
	ASSERT_TRUE(typra::rcxmlread(out.data(), n, r, error));
	EXPECT_EQ(r.rate, 30);
	EXPECT_EQ(r.delay, 500);
	// Again: nothing more to change.
	std::vector<char> again(n + 512);
	EXPECT_EQ(std::string(again.data(), typra::rcxmlsetrepeat(out.data(), n, 30, 500,
						    again.data(), again.size(), error)),
		got);
	if (!havexmllint())
		GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
	EXPECT_TRUE(xmllintreads(got)) << got;
}

INSTANTIATE_TEST_SUITE_P(table, edittest, testing::ValuesIn(edits),
	[](const testing::TestParamInfo<edit>& info) { return info.param.name; });

// Files typra leaves alone; illformed when libxml2 refuses them too.
struct refusal {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	std::string in;
	rcxmlfault fault;
	unsigned line;
	bool illformed;
};

const std::string root = "<labwc_config>";
const std::string end = "</labwc_config>";

const refusal refusals[] = {
	{"utf16", std::string("\xff\xfe<\0l\0>\0", 8), rcxmlfault::encoding, 1, false},
	{"nulbyte", std::string("<a>\0</a>", 8), rcxmlfault::encoding, 1, true},
	{"otherencoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>" + root + end,
		rcxmlfault::encoding, 1, false},
	{"unclosed", root + "<keyboard>", rcxmlfault::malformed, 1, true},
	{"mismatched", root + "<keyboard></theme>" + end, rcxmlfault::malformed, 1, true},
	{"endtagaprefixofitsstart", root + "\n<keyboard></key>" + end, rcxmlfault::malformed, 2,
		true},
	{"unterminatedcomment", root + "<!-- " + end, rcxmlfault::malformed, 1, true},
	{"doublehyphenincomment", root + "\n\n<!-- a -- b -->" + end, rcxmlfault::malformed, 3,
		true},
	{"commentendingin3hyphens", root + "<!-- a --->" + end, rcxmlfault::malformed, 1, true},
	{"bareampersand", root + "<theme><name>A & B</name></theme>" + end, rcxmlfault::malformed,
		1, true},
	{"undefinedentity", root + "<theme><name>&nbsp;</name></theme>" + end,
		rcxmlfault::malformed, 1, true},
	{"charrefnochar", root + "<a>&#1;</a>" + end, rcxmlfault::malformed, 1, true},
	{"duplicateattribute", root + "<keyboard repeatRate=\"1\" repeatRate=\"2\"/>" + end,
		rcxmlfault::malformed, 1, true},
	{"duplicateinonenamespace",
		"<labwc_config xmlns:a=\"http://a.example/u\" xmlns:b=\"http://a.example/u\"><x "
		"a:k=\"1\" b:k=\"2\"/>" +
			end,
		rcxmlfault::malformed, 1, true},
	{"undeclaredprefix", "<l:labwc_config><l:keyboard/></l:labwc_config>",
		rcxmlfault::malformed, 1, true},
	{"invalidutf8", root + "\n<!-- caf\xe9 -->" + end, rcxmlfault::malformed, 2, true},
	{"overlongutf8", root + "<a>\xc0\xaf</a>" + end, rcxmlfault::malformed, 1, true},
	{"surrogate", root + "<a>\xed\xa0\x80</a>" + end, rcxmlfault::malformed, 1, true},
	{"controlcharacter", root + "<a>\x01</a>" + end, rcxmlfault::malformed, 1, true},
	{"asciiwithlatin1", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xe9</a>",
		rcxmlfault::malformed, 1, true},
	{"cdataendintext", root + "<a>]]></a>" + end, rcxmlfault::malformed, 1, true},
	{"ltinattribute", root + "<a b=\"<\"/>" + end, rcxmlfault::malformed, 1, true},
	{"noblankbetweenattributes", root + "<a b=\"1\"c=\"2\"/>" + end, rcxmlfault::malformed, 1,
		true},
	{"unquotedattribute", "<labwc_config a=b></labwc_config>", rcxmlfault::malformed, 1, true},
	{"declarationlater", "\n<?xml version=\"1.0\"?>" + root + end, rcxmlfault::malformed, 2,
		true},
	{"version2", "<?xml version=\"2.0\"?>" + root + end, rcxmlfault::malformed, 1, true},
	{"badname", root + "<1a/>" + end, rcxmlfault::malformed, 1, true},
	{"tworoots", root + end + "<b></b>", rcxmlfault::malformed, 1, true},
	{"textoutsidetheroot", "rate 30 <labwc_config/>", rcxmlfault::malformed, 1, true},
	{"tagcutoff", "<labwc_config", rcxmlfault::malformed, 1, true},
	{"otherroot", "<config><keyboard><repeatRate>2</repeatRate></keyboard></config>",
		rcxmlfault::notlabwc, 1, false},
	// What labwc would read typra can't tell.
	{"doctype", "<!DOCTYPE labwc_config [<!ENTITY r \"5\">]>" + root + end, rcxmlfault::unsure,
		1, false},
	{"cdatainkeyboard", root + "<keyboard><![CDATA[x]]></keyboard>" + end, rcxmlfault::unsure,
		1, false},
	{"namespacenotplain", "<labwc_config xmlns:l=\"http://a[b/\"/>", rcxmlfault::unsure, 1,
		false},
	{"innerlabwcconfig", root + "<a><labwc_config/></a>" + end, rcxmlfault::unsure, 1, false},
	{"toodeep", root + repeated("<a>", 70) + repeated("</a>", 70) + end, rcxmlfault::toolarge,
		1, false},
};

class refusaltest : public testing::TestWithParam<refusal> {};

TEST_P(refusaltest, writesnothingandsayswhy)
{
	const refusal& r = GetParam();
	char out[1024];
	typra::rcxmlerror e{};
	EXPECT_EQ(typra::rcxmlsetrepeat(r.in.data(), r.in.size(), 30, 500, out, sizeof out, e), 0u);
	EXPECT_EQ(e.fault, r.fault) << e.why;
	EXPECT_EQ(e.line, r.line) << e.why;
	EXPECT_STRNE(e.why, "");
	typra::rcxmlrepeat held{};
	EXPECT_FALSE(typra::rcxmlread(r.in.data(), r.in.size(), held, e));
	if (!havexmllint())
		GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
	if (r.illformed) {
		EXPECT_FALSE(xmllintreads(r.in)) << "libxml2 reads it";
	}
}

INSTANTIATE_TEST_SUITE_P(table, refusaltest, testing::ValuesIn(refusals),
	[](const testing::TestParamInfo<refusal>& info) { return info.param.name; });

TEST(rcxmlsetrepeat, toolargewhenitdoesnotfit)
{
	const std::string in = "<labwc_config></labwc_config>";
	char out[40];
	typra::rcxmlerror e{};
	EXPECT_EQ(typra::rcxmlsetrepeat(in.data(), in.size(), 30, 500, out, sizeof out, e), 0u);
	EXPECT_EQ(e.fault, rcxmlfault::toolarge);
}

// What labwc reads: each text's atoi(), the last one winning; blank text
// and what isn't a keyboard's are not read.
constexpr int unset = typra::rcxmlunset;
struct reading {
	const char* name;
	std::string in;
	int rate;
	int delay;
};

const reading readings[] = {
	{"nothing", "<labwc_config><theme/></labwc_config>", unset, unset},
	{"lastwins",
		"<labwc_config><keyboard><repeatRate>25</repeatRate></keyboard><keyboard "
		"repeatRate=\"40\"><repeatDelay>300</repeatDelay></keyboard></labwc_config>",
		40, 300},
	{"attributebeforechildren",
		"<labwc_config><keyboard repeatRate=\"40\"><repeatRate>25</repeatRate></keyboard>"
		"</labwc_config>",
		25, unset},
	{"asatoi",
		"<labwc_config><keyboard><repeatRate>fast</repeatRate><repeatDelay> 250ms "
		"</repeatDelay></keyboard></labwc_config>",
		0, 250},
	{"blankandemptyskipped",
		"<labwc_config><keyboard><repeatRate>20</repeatRate><repeatRate>\n "
		"</repeatRate><repeatRate/><repeatDelay>300</repeatDelay><repeatDelay "
		"/></keyboard></labwc_config>",
		20, 300},
	{"referencesread",
		"<labwc_config><keyboard repeatRate=\"&#51;&#x31;\"><repeatDelay>&#32;4&#48;0"
		"</repeatDelay></keyboard></labwc_config>",
		31, 400},
	{"eachtextnode",
		"<labwc_config><keyboard><repeatRate>2<?x y?>7</repeatRate></keyboard>"
		"</labwc_config>",
		7, unset},
	{"negative",
		"<labwc_config><keyboard><repeatRate>-3</repeatRate></keyboard></labwc_config>", -3,
		unset},
	{"nestedelsewhere",
		"<labwc_config><theme><keyboard><repeatRate>9</repeatRate></keyboard></theme>"
		"<keyboard><x><repeatRate>8</repeatRate></x></keyboard></labwc_config>",
		unset, unset},
	{"namespacedeclarationisnoattribute",
		"<labwc_config><keyboard xmlns:repeatRate=\"http://a.example/7\"/></labwc_config>",
		unset, unset},
};

class readtest : public testing::TestWithParam<reading> {};

TEST_P(readtest, aslabwcreadsit)
{
	const reading& r = GetParam();
	typra::rcxmlrepeat held{};
	typra::rcxmlerror e{};
	ASSERT_TRUE(typra::rcxmlread(r.in.data(), r.in.size(), held, e)) << e.why;
	EXPECT_EQ(held.rate, r.rate);
	EXPECT_EQ(held.delay, r.delay);
	if (!havexmllint())
		GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
	EXPECT_TRUE(xmllintreads(r.in));
}

INSTANTIATE_TEST_SUITE_P(table, readtest, testing::ValuesIn(readings),
	[](const testing::TestParamInfo<reading>& info) { return info.param.name; });

}  // namespace
