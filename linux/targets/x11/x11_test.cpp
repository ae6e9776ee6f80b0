/*
 * Tests the X11 target from the display name to the values read back, without a real server.
 * Tables cover parse_display, check_held and the texts x_set_repeat gives when it fails. For
 * x_set_repeat a fake_x11 holds the server's bytes ready in advance and records what was sent and
 * whether the connection was closed. The last part builds the replies of a server that accepts the
 * setting, to show that the reader stays in step with them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "kbdservice/setting.h"
#include "linux/io/deadline.h"
#include "linux/targets/x11/x11.h"
#include "linux/targets/x11/x11iofake.h"
#include "linux/targets/x11/xdisplay.h"
#include "linux/targets/x11/xrequests.h"

namespace {

struct name {
	const char* display;
	const char* host;
	int number;
	bool ok;
	// True for the Unix socket; localhost counts as false, since it is reached over TCP.
	bool local;
};

void PrintTo(const name& n, std::ostream* os)
{
	*os << '"' << n.display << '"';
}

// A slash splits off the protocol, so unix/:5 has an empty host, while unix:5 keeps unix as its
// host; both are local. Without brackets the last colon divides host from number: ::1:2 gives ::1
// and 2. The same form with a plain name, host::0, is refused.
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

class parse_test : public testing::TestWithParam<name> {};

TEST_P(parse_test, reads_the_display_name)
{
	const name& n = GetParam();
	typra::x_display d{};
	ASSERT_EQ(typra::parse_display(n.display, d), n.ok);
	// After a refusal the fields of d are not checked, so callers must not use them.
	if (!n.ok)
		return;
	EXPECT_STREQ(d.host, n.host);
	EXPECT_EQ(d.local, n.local);
	EXPECT_EQ(d.number, n.number);
}

INSTANTIATE_TEST_SUITE_P(table, parse_test, testing::ValuesIn(names));

TEST(parse_display, no_name_is_no_display)
{
	typra::x_display d{};
	EXPECT_FALSE(typra::parse_display(nullptr, d));
}

// What GetControls reported after the request, against the fast preset.
struct held {
	const char* what;
	typra::xkb_repeat r;
	bool applied;
	const char* detail;
};

void PrintTo(const held& h, std::ostream* os)
{
	*os << h.what;
}

// Each failing row but the last differs from 500 ms, 33 ms and on in one field, which shows that
// all three are compared.
const held helds[] = {
	{"the_setting", {500, 33, true}, true, ""},
	{"repeat_off", {500, 33, false}, false,
		"the X server kept delay 500 ms, interval 33 ms, repeat off; try again, or see "
		"whether another program resets it"},
	{"other_delay", {660, 33, true}, false,
		"the X server kept delay 660 ms, interval 33 ms, repeat on; try again, or see "
		"whether another program resets it"},
	{"other_interval", {500, 40, true}, false,
		"the X server kept delay 500 ms, interval 40 ms, repeat on; try again, or see "
		"whether another program resets it"},
	{"nothing", {0, 0, false}, false,
		"the X server kept delay 0 ms, interval 0 ms, repeat off; try again, or see "
		"whether another program resets it"},
};

class held_test : public testing::TestWithParam<held> {};

TEST_P(held_test, counts_a_mismatch_as_not_applied)
{
	const held& h = GetParam();
	// Starts empty, so the matching row passes just when success leaves no text behind.
	char detail[256] = "";
	EXPECT_EQ(typra::check_held(typra::decode(0x0100), h.r, detail, sizeof detail), h.applied);
	EXPECT_STREQ(detail, h.detail);
}

INSTANTIATE_TEST_SUITE_P(table, held_test, testing::ValuesIn(helds),
	[](const testing::TestParamInfo<held>& info) { return info.param.what; });

TEST(check_held, the_slow_preset_reads_back_as_itself)
{
	char detail[256] = "";
	const typra::setting slow = typra::decode(0x011F);
	EXPECT_TRUE(typra::check_held(slow, {500, 500, true}, detail, sizeof detail));
	// The delay of 500 matches here; the interval of 33 instead of 500 must be enough to fail.
	EXPECT_FALSE(typra::check_held(slow, {500, 33, true}, detail, sizeof detail));
}

TEST(check_held, a_detail_cut_to_fit_is_terminated)
{
	// Left unset on purpose: the terminator after the seven characters has to come from
	// check_held.
	char detail[8];
	EXPECT_FALSE(
		typra::check_held(typra::decode(0x0100), {1, 2, false}, detail, sizeof detail));
	EXPECT_STREQ(detail, "the X s");
}

// One session goes through the states in turn: neither variable, DISPLAY alone, then both.
TEST(x11_target, present_with_display_unless_wayland)
{
	typra::session s{};
	EXPECT_FALSE(typra::x11_target.present(s));
	s.display = ":0";
	EXPECT_TRUE(typra::x11_target.present(s));
	s.wayland_display = "wayland-0";
	EXPECT_FALSE(typra::x11_target.present(s));
	EXPECT_EQ(typra::x11_target.kind, typra::kind::desktop);
}

}  // namespace

namespace {

// A setup refusal of protocol 11 for reason.
std::string refusal(const std::string& reason)
{
	return x_setup_reply(typra::setup_failed, 11, reason, 0);
}

// What the target says as the server, or its socket, answers.
struct talk {
	const char* name;
	const char* display;
	// The name the fake gives for the process behind the socket; Xwayland and gnome-shell both
	// lead to the Xwayland text.
	const char* peer;
	// All the bytes the server will ever send; empty makes it a silent one.
	std::string replies;
	const char* detail;
	// An errno for a connect that fails, 0 for one that works.
	int connect_error;
	bool sends;  // anything reaches the server
};

void PrintTo(const talk& t, std::ostream* os)
{
	*os << t.name;
}

// The rows follow the order of the exchange: a bad name stops before connecting, an Xwayland peer
// after connecting but before anything is sent, and the rest after the first bytes go out. The
// refusal's own newline at the end must not show in the detail.
const talk talks[] = {
	{"bad_name", "foo", "Xorg", "",
		"DISPLAY names no X display (DISPLAY=foo); set it as host:number, e.g. :0", 0,
		false},
	{"hostname", "example.org:0", "", "",
		"typra looks up no host names (DISPLAY=example.org:0); give the server's address "
		"in DISPLAY, e.g. 192.0.2.1:0",
		EAFNOSUPPORT, false},
	{"no_server", ":0", "", "",
		"no X server at DISPLAY=:0 (/tmp/.X11-unix/X0: Connection refused); start one or "
		"fix DISPLAY",
		ECONNREFUSED, false},
	{"xwayland", ":0", "Xwayland", "",
		"the X server is Xwayland, whose repeat its Wayland compositor sets (DISPLAY=:0); "
		"set it there, from inside the Wayland session",
		0, false},
	{"compositor_socket", ":1", "gnome-shell", "",
		"the X server is Xwayland, whose repeat its Wayland compositor sets (DISPLAY=:1); "
		"set it there, from inside the Wayland session",
		0, false},
	{"silent", ":0", "Xorg", "",
		"the X server (DISPLAY=:0) did not answer within 1.5 s; see whether it is stopped "
		"or busy",
		0, true},
	{"not_x", ":0", "Xorg", "HTTP/1.1 400",
		"the X server sent what typra can't read as X11 (DISPLAY=:0); see whether it is a "
		"working X server",
		0, true},
	{"refused", ":0", "Xorg", refusal("No protocol specified\n"),
		"the X server refused the connection (authorization): No protocol specified "
		"(DISPLAY=:0); check XAUTHORITY and its cookie for this display",
		0, true},
};

// Points XAUTHORITY at a path with no file for the length of each test. The environment belongs to
// the whole process, so the old state has to come back afterwards for the tests that follow.
class talk_test : public testing::TestWithParam<talk> {
protected:
	void SetUp() override
	{
		const char* was = std::getenv("XAUTHORITY");
		had_ = was != nullptr;
		// Copied, because the setenv below may invalidate the pointer getenv gave.
		was_ = was ? was : "";
		// No cookie file: the test's answer is the server's alone.
		setenv("XAUTHORITY", "/nonexistent/typra-test", 1);
	}
	void TearDown() override
	{
		if (had_)
			setenv("XAUTHORITY", was_.c_str(), 1);
		else
			unsetenv("XAUTHORITY");
	}

private:
	// Tells unset from set but empty, which was_ alone can't.
	bool had_ = false;
	std::string was_;
};

TEST_P(talk_test, says_the_cause_and_what_helps)
{
	const talk& t = GetParam();
	fake_x11 io;
	io.connect_error = t.connect_error;
	io.peer = t.peer;
	io.replies = t.replies;
	char detail[256] = "";
	// The deadline lies a minute off, so a slow machine doesn't reach it; the 1500 is what the
	// silent row's text shows as 1.5 s.
	const typra::budget wait = {typra::now_ms() + 60000, 1500};
	EXPECT_FALSE(typra::x_set_repeat(
		io, t.display, wait, typra::decode(0x0100), detail, sizeof detail));
	EXPECT_STREQ(detail, t.detail);
	EXPECT_EQ(!io.sent.empty(), t.sends);
	// A connection made is closed, whatever became of it.
	EXPECT_EQ(io.closed, t.connect_error == 0 && !io.connected.empty());
}

INSTANTIATE_TEST_SUITE_P(table, talk_test, testing::ValuesIn(talks),
	[](const testing::TestParamInfo<talk>& info) { return info.param.name; });

}  // namespace

namespace {

// A reply of 32 bytes and units 4-byte units more: type 1, its sequence.
std::string reply(unsigned sequence, uint32_t units)
{
	// With units at 15 this makes 32 + 60 = 92 bytes; X counts a reply's length in 4-byte units
	// beyond the first 32.
	std::string r(32 + static_cast<size_t>(units) * 4, '\0');
	r[0] = 1;
	x_put16(r, 2, sequence);
	// Copied in this machine's own byte order, which is the order an X client may ask the server
	// to use.
	std::memcpy(&r[4], &units, 4);
	return r;
}

// A server that takes the fast preset: its setup reply with a vendor of
// vendor bytes (a real one's screens and formats make it kilobytes long),
// XKB at opcode 140, no XWAYLAND, and the preset read back.
std::string accepting_server(size_t vendor)
{
	const std::string setup =
		x_setup_reply(typra::setup_success, 11, std::string(vendor, 'v'), 0xFFFF);
	std::string xkb = reply(1, 0);
	// Marks the extension as present; the next byte is the opcode its requests are sent under.
	xkb[8] = 1;
	xkb[9] = static_cast<char>(140);
	std::string use = reply(3, 0);
	// Says that the server supports the XKB version asked for.
	use[1] = 1;
	// Sequence 4 is left out because the request that sets the controls has no reply in X, yet
	// still takes a number.
	std::string controls = reply(5, 15);
	x_put16(controls, 20, 500);
	x_put16(controls, 22, 33);
	controls[56] = 1;  // RepeatKeys
	// Must keep the order of the sequence numbers. The second reply leaves its present byte at 0,
	// which is how it says there is no XWAYLAND extension.
	return setup + xkb + reply(2, 0) + use + controls;
}

TEST(x_set_repeat, reads_the_next_replies_after_a_setup_reply_of_any_length)
{
	// X pads the vendor string to a multiple of four: 984 bytes need no padding, while 985 take up
	// 988. A reader that misjudges the length would take the next reply from the wrong place.
	for (const size_t vendor : {size_t{20}, size_t{984}, size_t{985}, size_t{12000}}) {
		// A new fake for each length, so reading starts at the first byte again.
		fake_x11 io;
		io.replies = accepting_server(vendor);
		char detail[256] = "";
		const typra::budget wait = {typra::now_ms() + 60000, 1500};
		EXPECT_TRUE(typra::x_set_repeat(
			io, ":0", wait, typra::decode(0x0100), detail, sizeof detail))
			<< vendor << ": " << detail;
		// Every byte must have been read: a rest would mean that some reply was taken as shorter
		// than it is.
		EXPECT_EQ(io.at, io.replies.size()) << vendor;
	}
}

}  // namespace
