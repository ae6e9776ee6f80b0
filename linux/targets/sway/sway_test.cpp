/*
 * Checks the sway code from the bytes of a message up to the whole run, without a socket. The
 * first tests pin the framing and the command text, and a table of replies feeds i3_parse
 * directly. The rest call sway_apply with a fake_sway, which records the requests and plays back a
 * set answer, type or errno, so that both the verdict and the diagnostic can be compared.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kbdservice/setting.h"
#include "linux/session/session.h"
#include "linux/targets/sway/i3ipc.h"
#include "linux/targets/sway/sway.h"
#include "linux/targets/sway/swayiofake.h"

namespace {

// The buffer is exactly header plus payload, so i3_frame has no byte to spare; a result of 0 would
// come back as an empty string.
std::string frame(uint32_t type, const std::string& payload)
{
	std::vector<char> out(typra::i3_header_size + payload.size());
	const size_t n =
		typra::i3_frame(type, payload.data(), payload.size(), out.data(), out.size());
	return std::string(out.data(), n);
}

// Low byte first whatever the machine's own order: 100 gives 64 00 00 00 in hex. Written out here
// so that the expected message doesn't lean on i3_frame.
std::string le32(uint32_t v)
{
	const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
		static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
	return std::string(b, 4);
}

TEST(i3_frame, magic_length_type_then_payload)
{
	EXPECT_EQ(frame(0, "exit"), "i3-ipc" + le32(4) + le32(0) + "exit");
	EXPECT_EQ(frame(100, ""), "i3-ipc" + le32(0) + le32(100));
}

TEST(i3_frame, nothing_when_it_does_not_fit)
{
	char out[16];
	// The header takes 14 bytes, 6 of magic and 4 each of length and type. With 3 of payload that
	// makes 17, too many for 16; with 2 it fits exactly.
	EXPECT_EQ(typra::i3_frame(0, "abc", 3, out, sizeof out), 0u);
	EXPECT_EQ(typra::i3_frame(0, "ab", 2, out, sizeof out), 16u);
}

TEST(i3_header, reads_back_what_was_framed_and_wants_the_magic)
{
	const std::string f = frame(7, "hello");
	uint32_t len = 0;
	uint32_t type = 0;
	ASSERT_TRUE(typra::i3_header(f.data(), len, type));
	EXPECT_EQ(len, 5u);
	EXPECT_EQ(type, 7u);
	std::string other = f;
	// Makes it i4-ipc: one wrong byte of the magic is enough to refuse the header.
	other[1] = '4';
	EXPECT_FALSE(typra::i3_header(other.data(), len, type));
}

// The AT codes -> sway's commands: rates a second rounded to the nearest.
struct command {
	uint16_t param;
	const char* text;
};

// In these rows the high byte picks the delay, 0 to 3 for 250, 500, 750 and 1000 ms, and the low
// byte the rate, from 30 at 0x00 down to 2 at 0x1F.
const command sway_commands_cases[] = {
	{0x0100, "input type:keyboard repeat_delay 500; input type:keyboard repeat_rate 30"},
	{0x011F, "input type:keyboard repeat_delay 500; input type:keyboard repeat_rate 2"},
	{0x0001, "input type:keyboard repeat_delay 250; input type:keyboard repeat_rate 27"},
	{0x030B, "input type:keyboard repeat_delay 1000; input type:keyboard repeat_rate "
		 "11"},
	{0x021C, "input type:keyboard repeat_delay 750; input type:keyboard repeat_rate 3"},
	{0x021E, "input type:keyboard repeat_delay 750; input type:keyboard repeat_rate 2"},
};

class sway_commands_test : public testing::TestWithParam<command> {};

TEST_P(sway_commands_test, delay_and_whole_rate_from_the_setting)
{
	const command& row = GetParam();
	char out[128];
	// n alone bounds the text compared, so a wrong length fails the row too.
	const size_t n = typra::sway_commands(typra::decode(row.param), out, sizeof out);
	EXPECT_EQ(std::string(out, n), row.text) << std::hex << row.param;
}

INSTANTIATE_TEST_SUITE_P(table, sway_commands_test, testing::ValuesIn(sway_commands_cases));

TEST(sway_commands, nothing_when_it_does_not_fit)
{
	// The words before the first number are 33 characters already.
	char small[20];
	EXPECT_EQ(typra::sway_commands(typra::decode(0x0100), small, sizeof small), 0u);
}

// A RUN_COMMAND reply -> commands, failed, the first error.
struct reply {
	const char* json;
	int commands;
	int failed;
	const char* error;
};

// Past the plain rows these try the cursor: blanks between tokens, escaped quotes, an error ahead
// of its success, and brackets inside a skipped string, which must not close the container. From
// the empty text on, each row breaks the array in another way and gives -1.
const reply i3_parse_cases[] = {
	{R"([{"success":true},{"success":true}])", 2, 0, ""},
	{"[ {\n  \"success\": true\n },\n { \"success\" : true } ]\n", 2, 0, ""},
	{R"([{"success":true},{"success":false,"parse_error":true,)"
	 R"("error":"Unknown\/invalid command 'bogus'"}])",
		2, 1, "Unknown/invalid command 'bogus'"},
	{R"([{"error":"first \"one\"","success":false},{"success":false,"error":"b"}])", 2, 2,
		"first \"one\""},
	{R"([{"success":true,"extra":{"a":[1,{"b":"]}"}],"c":null}}])", 1, 0, ""},
	{R"([{"parse_error":true}])", 1, 1, ""},  // no "success": not a success
	{"[]", 0, 0, ""},
	{"", -1, 0, ""},
	{"[", -1, 0, ""},
	{R"({"success":true})", -1, 0, ""},
	{R"([{"success":tru}])", -1, 0, ""},
	{R"([{"success":true}] x)", -1, 0, ""},
	{R"([{"success":true},])", -1, 0, ""},
	{R"([{"success":true,"error":"unterminated}])", -1, 0, ""},
};

class i3_parse_test : public testing::TestWithParam<reply> {};

TEST_P(i3_parse_test, counts_results_and_keeps_the_first_error)
{
	const reply& row = GetParam();
	// Filled beforehand, so that a reply without failures must be seen to empty it.
	char error[64] = "untouched";
	const typra::i3_reply r =
		typra::i3_parse(row.json, std::strlen(row.json), error, sizeof error);
	EXPECT_EQ(r.commands, row.commands) << row.json;
	// After -1 the error may still hold text from an object read before the break, so it is not
	// compared.
	if (r.commands >= 0) {
		EXPECT_EQ(r.failed, row.failed) << row.json;
		EXPECT_STREQ(error, row.error) << row.json;
	}
}

INSTANTIATE_TEST_SUITE_P(table, i3_parse_test, testing::ValuesIn(i3_parse_cases));

TEST(i3_parse, error_cut_to_fit)
{
	const char json[] = R"([{"success":false,"error":"a long explanation"}])";
	// Room for six characters and the NUL.
	char error[7];
	EXPECT_EQ(typra::i3_parse(json, sizeof json - 1, error, sizeof error).failed, 1);
	EXPECT_STREQ(error, "a long");
}

TEST(sway_apply, sends_both_commands_in_one_message_and_takes_two_successes)
{
	fake_sway io;
	// inputs stays the fake's empty list, so the read-back finds no keyboard that differs.
	io.answer = R"([{"success":true},{"success":true}])";
	char detail[256] = "";
	EXPECT_TRUE(typra::sway_apply(
		io, "/run/sway.sock", typra::decode(0x011F), detail, sizeof detail));
	EXPECT_EQ(io.paths, (std::vector<std::string>{"/run/sway.sock", "/run/sway.sock"}));
	// The commands go first, in a single message of type 0; then an empty one of type 100 asks for
	// the inputs.
	EXPECT_EQ(io.requests,
		(std::vector<std::string>{frame(0, "input type:keyboard repeat_delay 500; "
						   "input type:keyboard repeat_rate 2"),
			frame(100, "")}));
}

// sway's GET_INPUTS reply after the commands took -> the read-back's verdict.
struct read_back {
	const char* name;
	// What the second exchange returns; the first one succeeds in all these rows.
	int error;
	uint32_t type;
	std::string inputs;
	const char* detail;  // null: it holds
};

// Left open after its comma, so that a row can add the repeat members. It must stand before
// read_backs, which is initialised from it in order of definition.
const std::string wtype = R"({"identifier":"0:0:wtype","name":"wtype","type":"keyboard",)";
// The list in wrong_type would pass by its text, so only the reply's type 0 can be what refuses
// it.
const read_back read_backs[] = {
	{"sway_17_shows_none", 0, 100,
		R"([{"identifier":"1:1:AT","name":"AT","type":"keyboard","xkb_layout_names":["us"]}])",
		nullptr},
	{"sway_110_holds", 0, 100,
		"[" + wtype + R"("repeat_delay":500,"repeat_rate":30},{"type":"pointer"}])",
		nullptr},
	{"sway_110_differs", 0, 100,
		"[" + wtype + R"("repeat_delay":500,"repeat_rate":30},)" +
			R"({"name":"AT","type":"keyboard","repeat_delay":660,"repeat_rate":25}])",
		"sway took the commands, but its keyboard AT repeats 25 a second after 660 ms"},
	{"rate_differs", 0, 100, "[" + wtype + R"("repeat_delay":500,"repeat_rate":25}])",
		"sway took the commands, but its keyboard wtype repeats 25 a second after 500 ms"},
	{"delay_differs", 0, 100, "[" + wtype + R"("repeat_delay":660,"repeat_rate":30}])",
		"sway took the commands, but its keyboard wtype repeats 30 a second after 660 ms"},
	{"pointers_dont_count", 0, 100,
		R"([{"name":"mouse","type":"pointer","repeat_delay":1,"repeat_rate":1}])", nullptr},
	{"garbage", 0, 100, R"([{"name":"x","repeat_rate":fast}])",
		"sway's list of inputs was not understood"},
	{"wrong_type", 0, 0, "[]", "sway's list of inputs was not understood"},
	{"gone", ECONNREFUSED, 100, "",
		"/s: nobody listening; a SWAYSOCK left from a sway that has ended? run typra in "
		"sway's "
		"session"},
};

class read_back_test : public testing::TestWithParam<read_back> {};

TEST_P(read_back_test, every_keyboard_that_shows_its_repeat)
{
	const read_back& row = GetParam();
	fake_sway io;
	io.answer = R"([{"success":true},{"success":true}])";
	io.inputs_error = row.error;
	io.inputs_type = row.type;
	io.inputs = row.inputs;
	char detail[256] = "";
	EXPECT_EQ(typra::sway_apply(io, "/s", typra::decode(0x0100), detail, sizeof detail),
		row.detail == nullptr);
	EXPECT_STREQ(detail, row.detail ? row.detail : "");
}

// googletest takes only letters, digits and underscores in these names, and each must be unique in
// the suite.
INSTANTIATE_TEST_SUITE_P(table, read_back_test, testing::ValuesIn(read_backs),
	[](const testing::TestParamInfo<read_back>& info) { return info.param.name; });

// What the socket did -> what the diagnostic says.
struct failure {
	const char* name;
	int error;
	uint32_t type;
	const char* answer;
	const char* detail;
};

// The rows up to closed fail in the exchange itself, so their text starts with the path; from
// refused on a reply arrives, and its content or type decides. The 1234 is the wait the fake
// reports, and denied shows strerror's words for want of its own.
const failure sway_apply_cases[] = {
	{"stale", ENOENT, 0, "",
		"/s: no such socket; a SWAYSOCK left from a sway that has ended? run typra "
		"in "
		"sway's session"},
	{"no_listener", ECONNREFUSED, 0, "",
		"/s: nobody listening; a SWAYSOCK left from a sway that has ended? run "
		"typra "
		"in sway's session"},
	{"silent", ETIMEDOUT, 0, "", "/s: sway did not answer within 1234 ms"},
	{"not_sway", EPROTO, 0, "", "/s: not an i3-ipc answer; is SWAYSOCK sway's socket?"},
	{"denied", EACCES, 0, "", "/s: Permission denied"},
	{"closed", ECONNRESET, 0, "", "/s: sway closed the connection without a whole answer"},
	{"refused", 0, 0, R"([{"success":true},{"success":false,"error":"Invalid repeat_rate"}])",
		"sway said: Invalid repeat_rate"},
	{"no_reason", 0, 0, R"([{"success":false},{"success":true}])", "sway said: it failed"},
	{"only_one", 0, 0, R"([{"success":true}])", "sway's answer was not understood"},
	{"garbage", 0, 0, "<html>", "sway's answer was not understood"},
	{"wrong_type", 0, 100, R"([{"success":true},{"success":true}])",
		"sway's answer was not understood"},
};

class sway_apply_test : public testing::TestWithParam<failure> {};

TEST_P(sway_apply_test, failures_name_the_cause)
{
	const failure& row = GetParam();
	// Only the first exchange is set up: none of these rows gets as far as the read-back.
	fake_sway io;
	io.error = row.error;
	io.type = row.type;
	io.answer = row.answer;
	char detail[256] = "";
	EXPECT_FALSE(typra::sway_apply(io, "/s", typra::decode(0x0100), detail, sizeof detail))
		<< row.name;
	EXPECT_STREQ(detail, row.detail) << row.name;
}

INSTANTIATE_TEST_SUITE_P(table, sway_apply_test, testing::ValuesIn(sway_apply_cases),
	[](const testing::TestParamInfo<failure>& info) { return std::string(info.param.name); });

// In another user's session sway's socket is not even tried.
}  // namespace
