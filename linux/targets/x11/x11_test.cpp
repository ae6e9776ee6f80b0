#include <gtest/gtest.h>

#include <string>

#include "linux/targets/x11/x11.h"

namespace {

struct name {
	const char* display;
	const char* host;
	int number;
	bool ok;
	bool local;
};

void PrintTo(const name& n, std::ostream* os)
{
	*os << '"' << n.display << '"';
}

const name names[] = {
	{":0", "", 0, true, true},
	{":0.0", "", 0, true, true},
	{":12.3", "", 12, true, true},
	{"unix:5", "unix", 5, true, true},
	{"unix/:5", "", 5, true, true},
	{"localhost:10.0", "localhost", 10, true, false},
	{"tcp/localhost:10", "localhost", 10, true, false},
	{"192.0.2.1:0", "192.0.2.1", 0, true, false},
	{"[::1]:2", "::1", 2, true, false},
	{"::1:2", "::1", 2, true, false},
	{"inet6/[::1]:2", "::1", 2, true, false},
	// What the connection can't use.
	{"", "", 0, false, false},
	{"foo", "", 0, false, false},
	{":", "", 0, false, false},
	{":x", "", 0, false, false},
	{":0.", "", 0, false, false},
	{":0.x", "", 0, false, false},
	{":-1", "", 0, false, false},
	{":1 ", "", 0, false, false},
	{"host::0", "", 0, false, false},
	{"tcp/:0", "", 0, false, false},
	{"unix/host:0", "", 0, false, false},
	{"decnet/host:0", "", 0, false, false},
	{":99999999999", "", 0, false, false},
	{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa:0", "", 0, false,
		false},
};

class parsetest : public testing::TestWithParam<name> {};

TEST_P(parsetest, readsthedisplayname)
{
	const name& n = GetParam();
	typra::xdisplay d{};
	ASSERT_EQ(typra::parsedisplay(n.display, d), n.ok);
	if (!n.ok)
		return;
	EXPECT_STREQ(d.host, n.host);
	EXPECT_EQ(d.local, n.local);
	EXPECT_EQ(d.number, n.number);
}

INSTANTIATE_TEST_SUITE_P(table, parsetest, testing::ValuesIn(names));

TEST(parsedisplay, nonameisnodisplay)
{
	typra::xdisplay d{};
	EXPECT_FALSE(typra::parsedisplay(nullptr, d));
}

// What GetControls reported after the request, against the fast preset.
struct held {
	const char* what;
	typra::xkbrepeat r;
	bool applied;
	const char* detail;
};

void PrintTo(const held& h, std::ostream* os)
{
	*os << h.what;
}

const held helds[] = {
	{"thesetting", {500, 33, true}, true, ""},
	{"repeatoff", {500, 33, false}, false,
		"the X server kept delay 500 ms, interval 33 ms, repeat off; try again, or see "
		"whether another program resets it"},
	{"otherdelay", {660, 33, true}, false,
		"the X server kept delay 660 ms, interval 33 ms, repeat on; try again, or see "
		"whether another program resets it"},
	{"otherinterval", {500, 40, true}, false,
		"the X server kept delay 500 ms, interval 40 ms, repeat on; try again, or see "
		"whether another program resets it"},
	{"nothing", {0, 0, false}, false,
		"the X server kept delay 0 ms, interval 0 ms, repeat off; try again, or see "
		"whether another program resets it"},
};

class heldtest : public testing::TestWithParam<held> {};

TEST_P(heldtest, countsamismatchasnotapplied)
{
	const held& h = GetParam();
	char detail[256] = "";
	EXPECT_EQ(typra::checkheld(typra::decode(0x0100), h.r, detail, sizeof detail), h.applied);
	EXPECT_STREQ(detail, h.detail);
}

INSTANTIATE_TEST_SUITE_P(table, heldtest, testing::ValuesIn(helds),
	[](const testing::TestParamInfo<held>& info) { return info.param.what; });

TEST(checkheld, theslowpresetreadsbackasitself)
{
	char detail[256] = "";
	const typra::setting slow = typra::decode(0x011F);
	EXPECT_TRUE(typra::checkheld(slow, {500, 500, true}, detail, sizeof detail));
	EXPECT_FALSE(typra::checkheld(slow, {500, 33, true}, detail, sizeof detail));
}

TEST(checkheld, adetailcuttofitisterminated)
{
	char detail[8];
	EXPECT_FALSE(typra::checkheld(typra::decode(0x0100), {1, 2, false}, detail, sizeof detail));
	EXPECT_STREQ(detail, "the X s");
}

TEST(x11target, presentwithdisplayunlesswayland)
{
	typra::session s{};
	EXPECT_FALSE(typra::x11target.present(s));
	s.display = ":0";
	EXPECT_TRUE(typra::x11target.present(s));
	s.waylanddisplay = "wayland-0";
	EXPECT_FALSE(typra::x11target.present(s));
	EXPECT_EQ(typra::x11target.kind, typra::kind::desktop);
}

}  // namespace
