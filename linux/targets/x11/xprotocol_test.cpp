/*
 * Checks the X11 wire code byte by byte with no server: requests are built into a buffer and
 * compared at fixed offsets, and replies are made up here and handed to the parsers. Two tables,
 * one of setup replies and one of packet sizes, feed parameterised tests; the other checks stand
 * as single tests. Many of the bad inputs are good packets cut short or with one field changed, so
 * that a refusal points at one cause. Numbers are copied in the machine's own order, because the
 * setup request tells the server to answer in it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "linux/targets/x11/x11iofake.h"
#include "linux/targets/x11/xprotocol.h"

namespace {

using bytes = std::vector<uint8_t>;

// Numbers in this machine's order, as the server answers typra.
void put16(bytes& b, size_t at, unsigned v)
{
	// The cast keeps the low 16 bits. The buffer must already reach at + 2: memcpy neither grows
	// nor checks it.
	const auto w = static_cast<uint16_t>(v);
	std::memcpy(b.data() + at, &w, 2);
}

void put32(bytes& b, size_t at, uint32_t v)
{
	std::memcpy(b.data() + at, &v, 4);
}

unsigned get16(const uint8_t* p)
{
	uint16_t v = 0;
	std::memcpy(&v, p, 2);
	return v;
}

uint32_t get32(const uint8_t* p)
{
	uint32_t v = 0;
	std::memcpy(&v, p, 4);
	return v;
}

TEST(setup_request, says_its_byte_order_version_and_cookie)
{
	const uint8_t cookie[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	uint8_t out[64];
	// 12 bytes of head, the 18-byte name padded to 20, then 16 of cookie make 48, so the cookie
	// starts at offset 32.
	ASSERT_EQ(typra::setup_request("MIT-MAGIC-COOKIE-1", 18, cookie, 16, out, sizeof out),
		12U + 20 + 16);
	EXPECT_EQ(out[0], __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 'l' : 'B');
	EXPECT_EQ(get16(out + 2), 11U);
	EXPECT_EQ(get16(out + 4), 0U);
	EXPECT_EQ(get16(out + 6), 18U);
	EXPECT_EQ(get16(out + 8), 16U);
	EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 12), 18), "MIT-MAGIC-COOKIE-1");
	EXPECT_EQ(out[30], 0);  // padding to 4 bytes
	EXPECT_EQ(out[31], 0);
	EXPECT_EQ(std::memcmp(out + 32, cookie, 16), 0);
}

TEST(setup_request, without_a_cookie_is_the_12_bytes_alone)
{
	uint8_t out[64];
	EXPECT_EQ(typra::setup_request(nullptr, 0, nullptr, 0, out, sizeof out), 12U);
	EXPECT_EQ(get16(out + 6), 0U);
	// This request needs 48 bytes; with room for 47 the result is 0, not a shortened request.
	EXPECT_EQ(typra::setup_request("MIT-MAGIC-COOKIE-1", 18, out, 16, out, 47), 0U);
}

bytes setup_reply(uint8_t status, unsigned major, const std::string& text, unsigned max_request)
{
	const std::string s = x_setup_reply(status, major, text, max_request);
	return bytes(s.begin(), s.end());
}

struct setup_case {
	const char* what;
	bytes reply;
	bool ok;
	// In a row with ok false this field and those below are never compared, as the test returns
	// right after the parse.
	uint8_t status;
	unsigned max_request;
	std::string text;
};

void PrintTo(const setup_case& c, std::ostream* os)
{
	*os << c.what;
}

// Works on its own copy and leaves the length written in the head as it was, so the result looks
// like a reply that has not fully arrived.
bytes cut(bytes b, size_t n)
{
	b.resize(n);
	return b;
}

bytes with(bytes b, size_t at, uint8_t v)
{
	b[at] = v;
	return b;
}

// In an X11 setup reply a success has its vendor length at byte 24 and the vendor text at 40; a
// refusal has its text at 8, and a failed one its length in byte 1. So 1024 kept bytes hold 1024 -
// 40 = 984 of vendor or 1024 - 8 = 1016 of reason. Setting byte 1 to 9 claims nine bytes where
// "ab" with its padding gives four.
const setup_case setup_cases[] = {
	{"success", setup_reply(1, 11, "The X.Org Foundation", 0xFFFF), true, 1, 0xFFFF,
		"The X.Org Foundation"},
	{"tiny_maximum", setup_reply(1, 11, "x", 4), true, 1, 4, "x"},
	{"failed", setup_reply(0, 11, "Invalid MIT-MAGIC-COOKIE-1 key", 0), true, 0, 0,
		"Invalid MIT-MAGIC-COOKIE-1 key"},
	{"authenticate", setup_reply(2, 0, "more", 0), true, 2, 0, "more"},
	{"cut_short", cut(setup_reply(1, 11, "vendor", 0xFFFF), 44), false, 0, 0, ""},
	{"head_only", cut(setup_reply(1, 11, "vendor", 0xFFFF), 8), false, 0, 0, ""},
	{"unknown_status", setup_reply(3, 11, "x", 0xFFFF), false, 0, 0, ""},
	{"other_version", setup_reply(1, 10, "x", 0xFFFF), false, 0, 0, ""},
	{"vendor_beyond_the_reply", with(setup_reply(1, 11, "ab", 0xFFFF), 24, 200), false, 0, 0,
		""},
	{"reason_beyond_the_reply", with(setup_reply(0, 11, "ab", 0), 1, 9), false, 0, 0, ""},
	{"success_without_its_fixed_part", setup_reply(1, 11, "", 0), true, 1, 0, ""},
	// A long reply is read as far as setup_kept; its text is cut there.
	{"long_success_whole", setup_reply(1, 11, std::string(2000, 'v'), 0xFFFF), true, 1, 0xFFFF,
		std::string(2000, 'v')},
	{"long_success_kept", cut(setup_reply(1, 11, std::string(2000, 'v'), 0xFFFF), 1024), true,
		1, 0xFFFF, std::string(1024 - 40, 'v')},
	{"long_success_short_of_kept",
		cut(setup_reply(1, 11, std::string(2000, 'v'), 0xFFFF), 1020), false, 0, 0, ""},
	{"long_vendor_beyond_the_reply",
		cut(with(setup_reply(1, 11, std::string(2000, 'v'), 0xFFFF), 25, 0xFF), 1024),
		false, 0, 0, ""},
	{"long_authenticate_kept", cut(setup_reply(2, 0, std::string(3000, 'a'), 0), 1024), true, 2,
		0, std::string(1024 - 8, 'a')},
	{"more_than_the_reply",
		[] {
			// One byte more than the head's length accounts for is refused, as a missing one is.
			bytes b = setup_reply(1, 11, "x", 0xFFFF);
			b.push_back(0);
			return b;
		}(),
		false, 0, 0, ""},
};

class setup_test : public testing::TestWithParam<setup_case> {};

TEST_P(setup_test, reads_the_reply)
{
	const setup_case& c = GetParam();
	typra::setup_reply r{};
	ASSERT_EQ(typra::parse_setup(c.reply.data(), c.reply.size(), r), c.ok);
	if (!c.ok)
		return;
	EXPECT_EQ(r.status, c.status);
	EXPECT_EQ(r.max_request, c.max_request);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.text), r.text_len), c.text);
}

// GoogleTest makes what part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(table, setup_test, testing::ValuesIn(setup_cases),
	[](const testing::TestParamInfo<setup_case>& info) { return info.param.what; });

// setup_plausible gets a pointer without a length: it runs when only the first 8 bytes have been
// received. The status in byte 0 and the major version from byte 2 each suffice to turn a reply
// down, and setup_follows then counts what is still to be read after those 8.
TEST(setup_plausible, turns_down_garbage_before_waiting_for_the_rest)
{
	const bytes good = setup_reply(1, 11, "x", 0xFFFF);
	EXPECT_TRUE(typra::setup_plausible(good.data()));
	EXPECT_FALSE(typra::setup_plausible(with(good, 0, 0x5A).data()));
	EXPECT_FALSE(typra::setup_plausible(with(good, 2, 0x5A).data()));
	EXPECT_EQ(typra::setup_follows(good.data()), good.size() - 8);
}

TEST(query_extension, names_it_padded_to_four_bytes)
{
	uint8_t out[32];
	// 8 bytes of head and 9 of name make 17, padded to 20. The length field counts units of four
	// bytes, hence the 5 below.
	ASSERT_EQ(typra::query_extension("XKEYBOARD", out, sizeof out), 20U);
	EXPECT_EQ(out[0], 98);
	EXPECT_EQ(get16(out + 2), 5U);
	EXPECT_EQ(get16(out + 4), 9U);
	EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 8), 9), "XKEYBOARD");
	EXPECT_EQ(out[17], 0);
	EXPECT_EQ(typra::query_extension("XKEYBOARD", out, 19), 0U);
}

// Replies have 32 fixed bytes and then units times four more: 15 units give 92 bytes. Sequence and
// length go to offsets 2 and 4, and the caller fills in the rest, which starts as zeros.
bytes packet(uint8_t type, unsigned sequence, uint32_t units)
{
	bytes b(32 + static_cast<size_t>(units) * 4, 0);
	b[0] = type;
	put16(b, 2, sequence);
	put32(b, 4, units);
	return b;
}

struct size_case {
	const char* what;
	uint8_t type;
	uint32_t units;
	size_t limit;
	// The whole packet's length in bytes, or 0 where it would exceed limit.
	size_t size;
};

void PrintTo(const size_case& c, std::ostream* os)
{
	*os << c.what;
}

// With 15 units a reply takes 32 + 60 = 92 bytes, which fits a limit of 92 but not 91. The row
// with 0xFFFFFFFF units guards against overflow: in 32-bit arithmetic 32 + 4 * 0xFFFFFFFF wraps to
// 28 and would pass for a short packet. The 0x80 bit marks an event sent by another client and
// must not hide the type below it.
const size_case size_cases[] = {
	{"error", 0, 15, 1024, 32},  // errors and events have no length field
	{"event", 12, 15, 1024, 32},
	{"reply", 1, 15, 1024, 92},
	{"reply_at_the_limit", 1, 15, 92, 92},
	{"reply_beyond_the_limit", 1, 15, 91, 0},
	{"reply_of_the_whole_length", 1, 0xFFFFFFFF, 1024, 0},
	{"generic_event", 35, 2, 1024, 40},
	{"sent_generic_event", 35 | 0x80, 2, 1024, 40},
	{"no_limit", 1, 0, 31, 0},
};

class size_test : public testing::TestWithParam<size_case> {};

TEST_P(size_test, takes_the_length_field_only_where_one_is)
{
	const size_case& c = GetParam();
	// Just the fixed 32 bytes are given, even where the packet is longer: next_packet asks for the
	// size before it has received the rest.
	bytes b(32, 0);
	b[0] = c.type;
	put32(b, 4, c.units);
	EXPECT_EQ(typra::packet_size(b.data(), c.limit), c.size);
}

INSTANTIATE_TEST_SUITE_P(table, size_test, testing::ValuesIn(size_cases),
	[](const testing::TestParamInfo<size_case>& info) { return info.param.what; });

TEST(parse_query_reply, reads_presence_and_opcode)
{
	bytes b = packet(1, 1, 0);
	b[8] = 1;
	b[9] = 140;
	bool present = false;
	uint8_t opcode = 0;
	ASSERT_TRUE(typra::parse_query_reply(b.data(), b.size(), present, opcode));
	EXPECT_TRUE(present);
	EXPECT_EQ(opcode, 140);
	EXPECT_EQ(typra::sequence_of(b.data()), 1U);
	b[8] = 0;
	ASSERT_TRUE(typra::parse_query_reply(b.data(), b.size(), present, opcode));
	EXPECT_FALSE(present);
	// An error packet, type 0, must not pass for a reply, nor may a reply with one unit more than
	// this request's answer has.
	EXPECT_FALSE(typra::parse_query_reply(with(b, 0, 0).data(), b.size(), present, opcode));
	const bytes longer = packet(1, 1, 1);
	EXPECT_FALSE(typra::parse_query_reply(longer.data(), longer.size(), present, opcode));
}

TEST(parse_use_reply, reads_supported)
{
	bytes b = packet(1, 3, 0);
	// Starts as true so that the false expected below can only come from the parser.
	bool supported = true;
	ASSERT_TRUE(typra::parse_use_reply(b.data(), b.size(), supported));
	EXPECT_FALSE(supported);
	b[1] = 1;
	ASSERT_TRUE(typra::parse_use_reply(b.data(), b.size(), supported));
	EXPECT_TRUE(supported);
	EXPECT_FALSE(typra::parse_use_reply(b.data(), 31, supported));
}

TEST(xkb_requests, ask_for_the_core_keyboards_repeat_only)
{
	uint8_t use[typra::use_extension_bytes];
	typra::use_extension(140, use);
	EXPECT_EQ(use[0], 140);
	EXPECT_EQ(use[1], 0);
	EXPECT_EQ(get16(use + 2), 2U);
	EXPECT_EQ(get16(use + 4), 1U);
	EXPECT_EQ(get16(use + 6), 0U);

	uint8_t set[typra::set_controls_bytes];
	typra::set_controls(140, 500, 33, set);
	EXPECT_EQ(set[1], 7);
	// 25 units are 100 bytes. The server finds the next request by this length, and set_repeat
	// sends three requests back to back, so a wrong count would garble the one after it.
	EXPECT_EQ(get16(set + 2), 25U);
	EXPECT_EQ(get16(set + 4), 0x0100U);
	EXPECT_EQ(get32(set + 24), 1U);           // affectEnabledControls: RepeatKeys
	EXPECT_EQ(get32(set + 28), 1U);           // enabledControls: RepeatKeys
	EXPECT_EQ(get32(set + 32), 0x80000001U);  // changeControls: ControlsEnabled, RepeatKeys
	EXPECT_EQ(get16(set + 36), 500U);
	EXPECT_EQ(get16(set + 38), 33U);
	// The array starts uninitialised, so set_controls has to write these unused bytes itself.
	for (size_t i = 40; i < sizeof set; ++i)
		EXPECT_EQ(set[i], 0) << "byte " << i;

	uint8_t get[typra::get_controls_bytes];
	typra::get_controls(140, get);
	EXPECT_EQ(get[1], 6);
	EXPECT_EQ(get16(get + 2), 2U);
	EXPECT_EQ(get16(get + 4), 0x0100U);
}

// Builds a GetControls reply of 92 bytes, numbered 5 because that request is the fifth typra sends
// on a connection.
bytes controls(unsigned delay, unsigned interval, uint32_t enabled)
{
	bytes b = packet(1, 5, 15);
	put16(b, 20, delay);
	put16(b, 22, interval);
	put32(b, 56, enabled);
	return b;
}

// Only the lowest bit of the enabled controls is RepeatKeys: 0xFFFFFFFE has all the others set and
// still means off.
TEST(parse_controls, reads_delay_interval_and_repeat_keys)
{
	typra::xkb_repeat r{};
	const bytes on = controls(660, 40, 0xFFFFFFFF);
	ASSERT_TRUE(typra::parse_controls(on.data(), on.size(), r));
	EXPECT_EQ(r.delay, 660U);
	EXPECT_EQ(r.interval, 40U);
	EXPECT_TRUE(r.on);
	const bytes off = controls(500, 33, 0xFFFFFFFE);
	ASSERT_TRUE(typra::parse_controls(off.data(), off.size(), r));
	EXPECT_FALSE(r.on);
	EXPECT_FALSE(typra::parse_controls(on.data(), on.size() - 1, r));
	// The buffer keeps its 92 bytes while its length field now says 14 units, or 88 bytes; the
	// field is checked as well as the size.
	bytes short_field = on;
	put32(short_field, 4, 14);
	EXPECT_FALSE(typra::parse_controls(short_field.data(), short_field.size(), r));
	EXPECT_FALSE(typra::parse_controls(with(on, 0, 0).data(), on.size(), r));
}

}  // namespace
