#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/targets/labwc/rcxml.h"

namespace {

using typra::rcxmlfault;

const std::string rate30 = "<repeatRate>30</repeatRate>";
const std::string delay500 = "<repeatDelay>500</repeatDelay>";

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
	{"emptyvalues",
		"<labwc_config><keyboard><repeatRate/><repeatDelay /></keyboard></labwc_config>",
		"<labwc_config><keyboard>" + rate30 + delay500 + "</keyboard></labwc_config>"},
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
};

class edittest : public testing::TestWithParam<edit> {};

TEST_P(edittest, setsrepeatandkeepstherest)
{
	const edit& e = GetParam();
	std::vector<char> out(e.in.size() + 512);
	rcxmlfault fault = rcxmlfault::toolarge;
	const size_t n = typra::rcxmlsetrepeat(
		e.in.data(), e.in.size(), 30, 500, out.data(), out.size(), fault);
	EXPECT_EQ(fault, rcxmlfault::none);
	EXPECT_EQ(std::string(out.data(), n), e.out);
	// What labwc then reads.
	typra::rcxmlrepeat r{};
	ASSERT_TRUE(typra::rcxmlread(out.data(), n, r, fault));
	EXPECT_EQ(r.rate, 30);
	EXPECT_EQ(r.delay, 500);
}

INSTANTIATE_TEST_SUITE_P(table, edittest, testing::ValuesIn(edits),
	[](const testing::TestParamInfo<edit>& info) { return info.param.name; });

// Files typra leaves alone.
struct refusal {
	const char* name;
	std::string in;
	rcxmlfault fault;
};

const refusal refusals[] = {
	{"utf16", std::string("\xff\xfe<\0l\0>\0", 8), rcxmlfault::encoding},
	{"nulbyte", std::string("<a>\0</a>", 8), rcxmlfault::encoding},
	{"unclosed", "<labwc_config><keyboard>", rcxmlfault::malformed},
	{"mismatched", "<labwc_config><keyboard></theme></labwc_config>", rcxmlfault::malformed},
	{"unterminatedcomment", "<labwc_config><!-- </labwc_config>", rcxmlfault::malformed},
	{"unquotedattribute", "<labwc_config a=b></labwc_config>", rcxmlfault::malformed},
	{"tworoots", "<labwc_config></labwc_config><b></b>", rcxmlfault::malformed},
	{"textoutsidetheroot", "rate 30 <labwc_config/>", rcxmlfault::malformed},
	{"tagcutoff", "<labwc_config", rcxmlfault::malformed},
	{"otherroot", "<config><keyboard><repeatRate>2</repeatRate></keyboard></config>",
		rcxmlfault::notlabwc},
};

class refusaltest : public testing::TestWithParam<refusal> {};

TEST_P(refusaltest, writesnothing)
{
	const refusal& r = GetParam();
	char out[256];
	rcxmlfault fault = rcxmlfault::none;
	EXPECT_EQ(typra::rcxmlsetrepeat(r.in.data(), r.in.size(), 30, 500, out, sizeof out, fault),
		0u);
	EXPECT_EQ(fault, r.fault);
	typra::rcxmlrepeat held{};
	EXPECT_FALSE(typra::rcxmlread(r.in.data(), r.in.size(), held, fault));
}

INSTANTIATE_TEST_SUITE_P(table, refusaltest, testing::ValuesIn(refusals),
	[](const testing::TestParamInfo<refusal>& info) { return info.param.name; });

TEST(rcxmlsetrepeat, toolargewhenitdoesnotfit)
{
	const std::string in = "<labwc_config></labwc_config>";
	char out[40];
	rcxmlfault fault = rcxmlfault::none;
	EXPECT_EQ(typra::rcxmlsetrepeat(in.data(), in.size(), 30, 500, out, sizeof out, fault), 0u);
	EXPECT_EQ(fault, rcxmlfault::toolarge);
}

// What labwc reads: the last value wins; none, or no number, is -1.
struct reading {
	const char* name;
	std::string in;
	int rate;
	int delay;
};

const reading readings[] = {
	{"nothing", "<labwc_config><theme/></labwc_config>", -1, -1},
	{"lastwins",
		"<labwc_config><keyboard><repeatRate>25</repeatRate></keyboard><keyboard "
		"repeatRate=\"40\">"
		"<repeatDelay>300</repeatDelay></keyboard></labwc_config>",
		40, 300},
	{"notanumber",
		"<labwc_config><keyboard><repeatRate>fast</repeatRate><repeatDelay/></keyboard></"
		"labwc_config>",
		-1, -1},
	{"nestedelsewhere",
		"<labwc_config><theme><keyboard><repeatRate>9</repeatRate></keyboard></theme></"
		"labwc_config>",
		-1, -1},
};

class readtest : public testing::TestWithParam<reading> {};

TEST_P(readtest, asLabwcReadsIt)
{
	const reading& r = GetParam();
	typra::rcxmlrepeat held{};
	rcxmlfault fault = rcxmlfault::malformed;
	ASSERT_TRUE(typra::rcxmlread(r.in.data(), r.in.size(), held, fault));
	EXPECT_EQ(held.rate, r.rate);
	EXPECT_EQ(held.delay, r.delay);
}

INSTANTIATE_TEST_SUITE_P(table, readtest, testing::ValuesIn(readings),
	[](const testing::TestParamInfo<reading>& info) { return info.param.name; });

}  // namespace
