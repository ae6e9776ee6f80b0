/*
 * Checks the bus code from the bytes up: what dbus_message marshals, what parse_header reads back,
 * then whole exchanges against fake_bus. The fake is handed the bus's side as a list of reads and
 * records what was sent, so a test can compare both the outcome and the bytes on the wire. Serials
 * tie the cases together: Hello takes 1 on a new connection, the first call 2, and a scripted
 * reply counts only for the serial it names. The tables call from_bus and message_of during static
 * initialization, in order of definition, so the constants they use must stand above them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "linux/io/dbus.h"
#include "linux/io/dbusiofake.h"
#include "linux/targets/kde/kde.h"
#include "tests/fakes/hex.h"

namespace {

// Expected bytes below come from GLib itself: GDBusMessage.to_blob().

TEST(dbus_message, as_gdbus_marshals_the_method_call)
{
	// The ay body is marshalled by hand: a four-byte little-endian length, 3, then the three
	// bytes. dbus_message appends a body as it stands and writes its size, 7, into the header.
	const uint8_t body[] = {3, 0, 0, 0, 1, 2, 3};
	const typra::dbus_call c = {typra::dbus_method_call, "ca.desrt.dconf",
		"/ca/desrt/dconf/Writer/user", "ca.desrt.dconf.Writer", "Change", "ay", body,
		sizeof body};
	uint8_t out[512];
	const size_t n = typra::dbus_message(c, 2, out, sizeof out);
	// The header gives 0x77 = 119 bytes of fields, which end at 16 + 119 = 135; one byte of
	// padding takes them to 136, where the body starts.
	EXPECT_EQ(std::vector<uint8_t>(out, out + n),
		hex("6c01000107000000020000007700000001016f001b0000002f63612f64657372742f64636f6e"
		    "662f5772697465722f757365720000000000020173001500000063612e64657372742e6463"
		    "6f6e662e577269746572000000060173000e00000063612e64657372742e64636f6e660000"
		    "080167000261790003017300060000004368616e6765000003000000010203"));
}

TEST(dbus_message, a_message_with_nobody_ends_on_its_headers_padding)
{
	const typra::dbus_call c = {typra::dbus_method_call, "org.freedesktop.DBus",
		"/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", nullptr, nullptr, 0};
	uint8_t out[512];
	const size_t n = typra::dbus_message(c, 1, out, sizeof out);
	// The fields end at 16 + 0x6e = 126, and the two zero bytes after Hello's NUL take the message
	// to 128. The padding belongs to the header even with no body behind it.
	EXPECT_EQ(std::vector<uint8_t>(out, out + n),
		hex("6c01000100000000010000006e00000001016f00150000002f6f72672f667265656465736b74"
		    "6f702f4442757300000002017300140000006f72672e667265656465736b746f702e444275"
		    "730000000006017300140000006f72672e667265656465736b746f702e4442757300000000"
		    "030173000500000048656c6c6f000000"));
	// A buffer one byte short gives 0 rather than a cut message, so 0 tells a caller that it did
	// not fit.
	EXPECT_EQ(typra::dbus_message(c, 1, out, n - 1), 0u);
}

// A message from a bus, field by field, in either byte order: each field
// its code, its variant's signature and the value (a number for 'u').
struct field {
	uint8_t code;
	std::string type;
	std::string value;
};

// Builds the message by the wire rules and not with dbus_message, so parse_header isn't checked
// against typra's own writer. The message's serial is 7 while serial_field answers 9, so a parser
// that mixed the two up would show.
std::string message_of(
	bool little, uint8_t type, const std::vector<field>& fields, const std::string& body = "")
{
	std::string m;
	auto pad = [&](size_t to) {
		while (m.size() % to)
			m += '\0';
	};
	auto u32 = [&](uint32_t v) {
		pad(4);
		for (int i = 0; i < 4; ++i)
			m += static_cast<char>(v >> (8 * (little ? i : 3 - i)));
	};
	m += little ? 'l' : 'B';
	m += static_cast<char>(type);
	m += std::string("\0\1", 2);
	u32(static_cast<uint32_t>(body.size()));
	u32(7);
	u32(0);  // the fields' length, below
	for (const field& f : fields) {
		pad(8);
		m += static_cast<char>(f.code);
		// A variant carries its own signature: a length byte, the letters and a NUL. With the
		// code, a one-letter type makes four bytes, so a number or a string's length after it is
		// already aligned.
		m += static_cast<char>(f.type.size());
		m += f.type;
		m += '\0';
		if (f.type == "u") {
			u32(static_cast<uint32_t>(std::stoul(f.value)));
		} else if (f.type == "g") {
			m += static_cast<char>(f.value.size());
			m += f.value;
			m += '\0';
		} else {
			u32(static_cast<uint32_t>(f.value.size()));
			m += f.value;
			m += '\0';
		}
	}
	// The length leaves out the padding after the last field, so it must be taken before pad(8).
	// With serial_field alone the fields are 4 + 4 = 8 bytes and n is 8.
	const uint32_t n = static_cast<uint32_t>(m.size() - 16);
	for (int i = 0; i < 4; ++i)
		m[12 + i] = static_cast<char>(n >> (8 * (little ? i : 3 - i)));
	pad(8);
	return m + body;
}

// Field codes of the D-Bus header: 5 is the reply serial, 7 the sender and 8 the body's signature;
// 4, in the table below, is the error name.
const field serial_field = {5, "u", "9"};
const field sender_field = {7, "s", ":1.0"};
const field signature_field = {8, "g", "s"};

struct header_case {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	std::string message;
	size_t cut;  // bytes taken off its end
	typra::parsed state;
	uint32_t reply_serial;
	const char* signature;
	const char* error_name;
};

void PrintTo(const header_case& c, std::ostream* os)
{
	*os << c.name;
}

// The two cut rows stop in different places: not_all_in lacks the body's last byte, while
// fixed_part_not_in keeps 24 - 10 = 14 bytes, less than the 16 that hold the lengths. Both must be
// partial and not bad, since more bytes can still complete them.
const header_case header_cases[] = {
	{"little_endian",
		message_of(true, typra::dbus_method_return,
			{serial_field, sender_field, signature_field},
			std::string("\3\0\0\0abc\0", 8)),
		0, typra::parsed::complete, 9, "s", ""},
	{"big_endian",
		message_of(false, typra::dbus_method_return,
			{serial_field, sender_field, signature_field},
			std::string("\0\0\0\3abc\0", 8)),
		0, typra::parsed::complete, 9, "s", ""},
	{"error_named",
		message_of(true, typra::dbus_error, {{4, "s", "org.x.Error.Failed"}, serial_field}),
		0, typra::parsed::complete, 9, "", "org.x.Error.Failed"},
	{"not_all_in", message_of(true, typra::dbus_method_return, {serial_field}, "body"), 1,
		typra::parsed::partial, 0, "", ""},
	{"fixed_part_not_in", message_of(true, typra::dbus_method_return, {serial_field}), 10,
		typra::parsed::partial, 0, "", ""},
	{"no_byte_order",
		"x" + message_of(true, typra::dbus_method_return, {serial_field}).substr(1), 0,
		typra::parsed::bad, 0, "", ""},
	{"two_letter_variant", message_of(true, typra::dbus_method_return, {{5, "uu", "9"}}), 0,
		typra::parsed::bad, 0, "", ""},
	{"unknown_type", message_of(true, typra::dbus_method_return, {{5, "t", "9"}}), 0,
		typra::parsed::bad, 0, "", ""},
	// A NUL inside a string typra reads fails; inside one it skips, only the end counts.
	{"nul_in_error_name",
		message_of(true, typra::dbus_error,
			{{4, "s", std::string("org.x\0y", 7)}, serial_field}),
		0, typra::parsed::bad, 0, "", ""},
	{"nul_in_sender",
		message_of(true, typra::dbus_method_return,
			{{7, "s", std::string(":1\0.0", 5)}, serial_field}),
		0, typra::parsed::complete, 9, "", ""},
};

class header_test : public testing::TestWithParam<header_case> {};

TEST_P(header_test, reads_the_fields_typra_needs)
{
	const header_case& c = GetParam();
	typra::dbus_header h{};
	const std::string m = c.message.substr(0, c.message.size() - c.cut);
	ASSERT_EQ(typra::parse_header(reinterpret_cast<const uint8_t*>(m.data()), m.size(), h),
		c.state);
	if (c.state != typra::parsed::complete)
		return;
	EXPECT_EQ(h.total, m.size());
	EXPECT_EQ(h.reply_serial, c.reply_serial);
	EXPECT_STREQ(h.signature, c.signature);
	EXPECT_STREQ(h.error_name, c.error_name);
}

INSTANTIATE_TEST_SUITE_P(table, header_test, testing::ValuesIn(header_cases),
	[](const testing::TestParamInfo<header_case>& info) { return info.param.name; });

// A string field whose length runs past the fields' end, however long the
// buffer behind it.
TEST(parse_header, a_field_past_the_fields_end_is_bad)
{
	// The body holds a NUL where that string would end.
	std::string m = message_of(true, typra::dbus_method_return, {sender_field},
		std::string(32, 'x') + '\0' + std::string(31, 'x'));
	// The fields end at 29 and the body starts at 32, so the NUL after its 32 bytes is at 64, just
	// where a string of 40 from 24 would end. The string looks well formed in the buffer, and only
	// a check against the fields' end can reject it.
	m[16 + 4] = 40;  // the sender's length, 24 + 40 into the message: the body's NUL
	typra::dbus_header h{};
	EXPECT_EQ(typra::parse_header(reinterpret_cast<const uint8_t*>(m.data()), m.size(), h),
		typra::parsed::bad);
}

struct exchange {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	const char* address;
	const char* runtime_dir;
	int connect_error;
	// Each string is what one read gives. "-104" stands for a read that fails with that errno, and
	// once the list runs out the bus stays silent until the timeout.
	std::vector<std::string> replies;
	const char* connected;
	bool ok;
	const char* detail;
};

void PrintTo(const exchange& e, std::ostream* os)
{
	*os << e.name;
}

const std::string signal_from_bus = from_bus(typra::dbus_signal, 0);

// The bus's answer as reads of a full inbox (4096 bytes), then of 16
// bytes: signals fill it again and again before the call's reply.
std::vector<std::string> through_a_full_inbox()
{
	// The stream holds the sign-in line, Hello's reply, signals up to at least 3 * 4096 = 12288
	// bytes and last the reply to serial 2, so whole messages must be cleared out of the inbox
	// again and again to reach it.
	std::string stream = auth_ok + from_bus(typra::dbus_method_return, 1);
	while (stream.size() < size_t{3} * 4096)
		stream += signal_from_bus;
	stream += from_bus(typra::dbus_method_return, 2);
	// The first two reads add up to exactly 4096 bytes. The rest comes in pieces of 16, so a
	// longer message is split across reads.
	std::vector<std::string> reads = {
		auth_ok, stream.substr(auth_ok.size(), 4096 - auth_ok.size())};
	for (size_t at = 4096; at < stream.size(); at += 16)
		reads.push_back(stream.substr(at, 16));
	return reads;
}

// Some rows leave out Hello's reply: the reply to serial 2 decides the outcome, and
// error_for_hello shows that even an error to serial 1 is passed over. replied_in_pieces splits
// the OK line and, at 20 bytes, a message across reads; its %2c must come out as a comma in the
// socket's path, where a bare comma would end the value.
const exchange exchanges[] = {
	{"replied", nullptr, "/run/user/1000", 0,
		{auth_ok, from_bus(typra::dbus_method_return, 1) + from_bus(typra::dbus_signal, 0),
			from_bus(typra::dbus_method_return, 2, nullptr, "tag")},
		"/run/user/1000/bus", true, ""},
	{"replied_in_pieces", "unix:path=/tmp/b%2cus,guid=1", nullptr, 0,
		{"OK 12", "34\r\n", from_bus(typra::dbus_method_return, 1).substr(0, 20),
			from_bus(typra::dbus_method_return, 1).substr(20) +
				from_bus(typra::dbus_method_return, 2)},
		"/tmp/b,us", true, ""},
	{"abstract", "tcp:host=x;unix:abstract=/tmp/dbus-Q,guid=1", "/run/user/1000", 0,
		{auth_ok, from_bus(typra::dbus_method_return, 2)}, "@/tmp/dbus-Q", true, ""},
	{"no_address", nullptr, nullptr, 0, {}, "", false,
		"no session bus: neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set"},
	{"bad_address", "tcp:host=localhost,port=1", nullptr, 0, {}, "", false,
		"no unix socket in the session bus address tcp:host=localhost,port=1"},
	{"no_bus", nullptr, "/run/user/1000", ENOENT, {}, "/run/user/1000/bus", false,
		"no session bus at /run/user/1000/bus: No such file or directory"},
	{"refused", nullptr, "/r", 0, {"REJECTED EXTERNAL\r\n"}, "/r/bus", false,
		"the session bus at /r/bus refused typra's user"},
	{"silent", nullptr, "/r", 0, {auth_ok}, "/r/bus", false,
		"the session bus at /r/bus did not answer within 2000 ms"},
	{"hung_up", nullptr, "/r", 0, {auth_ok, ""}, "/r/bus", false,
		"the session bus at /r/bus closed the connection"},
	{"reset", nullptr, "/r", 0, {auth_ok, "-104"}, "/r/bus", false,
		"the session bus at /r/bus: Connection reset by peer"},
	{"garbage", nullptr, "/r", 0, {auth_ok, std::string(32, 'x')}, "/r/bus", false,
		"the session bus at /r/bus sent what typra can't read"},
	{"error_reply", nullptr, "/r", 0,
		{auth_ok,
			from_bus(typra::dbus_error, 2, "org.freedesktop.DBus.Error.ServiceUnknown",
				"The name ca.desrt.dconf was not provided by any .service files")},
		"/r/bus", false,
		"org.freedesktop.DBus.Error.ServiceUnknown: The name ca.desrt.dconf was not "
		"provided by any .service files"},
	{"signals_past_a_full_inbox", nullptr, "/r", 0, through_a_full_inbox(), "/r/bus", true, ""},
	{"error_for_hello", nullptr, "/r", 0,
		{auth_ok,
			from_bus(typra::dbus_error, 1, "org.freedesktop.DBus.Error.AccessDenied",
				"no"),
			from_bus(typra::dbus_error, 2, "org.freedesktop.DBus.Error.AccessDenied")},
		"/r/bus", false, "org.freedesktop.DBus.Error.AccessDenied"},
};

class exchange_test : public testing::TestWithParam<exchange> {};

const uint8_t blob[] = {1, 0, 0, 0, 7};
const typra::dbus_call change = {typra::dbus_method_call, "ca.desrt.dconf",
	"/ca/desrt/dconf/Writer/user", "ca.desrt.dconf.Writer", "Change", "ay", blob, sizeof blob};

TEST_P(exchange_test, ends_as_the_bus_answers)
{
	const exchange& e = GetParam();
	fake_bus bus;
	bus.connect_error = e.connect_error;
	bus.replies = e.replies;
	const typra::bus_outcome what =
		typra::dbus_exchange(bus, e.address, e.runtime_dir, change, 2000);
	char detail[256];
	typra::describe(what, detail, sizeof detail);
	EXPECT_EQ(what.fault == typra::bus_fault::none, e.ok);
	EXPECT_STREQ(detail, e.detail);
	EXPECT_EQ(bus.connected, e.connected);
	// Nothing is sent when no socket was found or connect failed, so those rows have no handshake
	// to check.
	if (!bus.sent.empty()) {
		// A NUL, then EXTERNAL with the uid's digits in hex: "1000".
		EXPECT_EQ(bus.sent.substr(0, 25), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
	}
	// After a refusal there is no BEGIN to look for. Otherwise it follows the 25 bytes of the AUTH
	// line, and the call has serial 2, Hello having taken 1.
	if (what.fault != typra::bus_fault::refused && !bus.sent.empty()) {
		EXPECT_EQ(bus.sent.substr(25, 7), "BEGIN\r\n");
		uint8_t call[256];
		const size_t n = typra::dbus_message(change, 2, call, sizeof call);
		EXPECT_NE(bus.sent.find(std::string(reinterpret_cast<char*>(call), n)),
			std::string::npos);
	}
}

INSTANTIATE_TEST_SUITE_P(table, exchange_test, testing::ValuesIn(exchanges),
	[](const testing::TestParamInfo<exchange>& info) { return info.param.name; });

TEST(dbus_exchange, a_signal_is_out_when_the_bus_answers_the_get_id_after_it)
{
	uint8_t body[256];
	const typra::dbus_call signal = {typra::dbus_signal, nullptr, "/kcminputrc",
		"org.kde.kconfig.notify", "ConfigChanged", "a{saay}", body,
		typra::kde_notify_body(body, sizeof body)};
	fake_bus bus;
	// Hello has serial 1, the signal 2 and the GetId after it 3, so the exchange must go through
	// all four reads and end on the reply to 3.
	bus.replies = {auth_ok, from_bus(typra::dbus_method_return, 1),
		from_bus(typra::dbus_method_return, 2), from_bus(typra::dbus_method_return, 3)};
	EXPECT_EQ(typra::dbus_exchange(bus, nullptr, "/r", signal, 2000).fault,
		typra::bus_fault::none);
	EXPECT_EQ(bus.received, 4);  // the reply to 2 is not the one that counts
	EXPECT_TRUE(bus.closed);
	EXPECT_NE(bus.sent.find("GetId"), std::string::npos);
}

// A batch: three calls on one connection, their replies in any order.
const typra::dbus_call batch[] = {
	{typra::dbus_method_call, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
		"GetProperty", nullptr, nullptr, 0},
	{typra::dbus_method_call, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
		"ListChannels", nullptr, nullptr, 0},
	{typra::dbus_method_call, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
		"PropertyExists", nullptr, nullptr, 0},
};

struct batch_case {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	std::vector<std::string> replies;
	typra::bus_fault fault;
	// The call's index, not its serial: an error to serial 3 is for call 3 - 2 = 1. Compared only
	// when the fault is bus_fault::error.
	size_t failed;
	uint32_t values[3];  // each call's reply holds, when the batch went through
};

void PrintTo(const batch_case& c, std::ostream* os)
{
	*os << c.name;
}

// In repeated_reply the first answer to serial 2 stays, 500 and not the later 9, and the repeat
// must not count towards the three awaited. unanswered hears nothing about serial 3, so it times
// out though two of the three replies are in. body_too_large carries 4 + 200 = 204 bytes and must
// fail as protocol, not come back cut.
const batch_case batch_cases[] = {
	{"in_order",
		{auth_ok, from_bus(typra::dbus_method_return, 1) +
				  from_bus(typra::dbus_method_return, 2, nullptr, "v",
					  variant_int(500)) +
				  from_bus(typra::dbus_method_return, 3, nullptr, "v",
					  variant_int(30)) +
				  from_bus(typra::dbus_method_return, 4, nullptr, "v",
					  variant_int(1))},
		typra::bus_fault::none, 0, {500, 30, 1}},
	{"out_of_order",
		{auth_ok, from_bus(typra::dbus_method_return, 4, nullptr, "v", variant_int(1)),
			from_bus(typra::dbus_signal, 0) + from_bus(typra::dbus_method_return, 2,
								  nullptr, "v", variant_int(500)),
			from_bus(typra::dbus_method_return, 1) + from_bus(typra::dbus_method_return,
									 3, nullptr, "v",
									 variant_int(30))},
		typra::bus_fault::none, 0, {500, 30, 1}},
	{"repeated_reply",
		{auth_ok, from_bus(typra::dbus_method_return, 2, nullptr, "v", variant_int(500)) +
				  from_bus(typra::dbus_method_return, 2, nullptr, "v",
					  variant_int(9)) +
				  from_bus(typra::dbus_method_return, 3, nullptr, "v",
					  variant_int(30)) +
				  from_bus(typra::dbus_method_return, 4, nullptr, "v",
					  variant_int(1))},
		typra::bus_fault::none, 0, {500, 30, 1}},
	{"unanswered",
		{auth_ok, from_bus(typra::dbus_method_return, 2, nullptr, "v", variant_int(500)) +
				  from_bus(typra::dbus_method_return, 4, nullptr, "v",
					  variant_int(1))},
		typra::bus_fault::timeout, 0, {}},
	{"error_to_the_second",
		{auth_ok, from_bus(typra::dbus_method_return, 2, nullptr, "v", variant_int(500)) +
				  from_bus(typra::dbus_error, 3,
					  "org.xfce.Xfconf.Error.PropertyNotFound")},
		typra::bus_fault::error, 1, {}},
	{"body_too_large",
		{auth_ok, from_bus(typra::dbus_method_return, 2, nullptr, "ay",
				  std::string(4, '\0') + std::string(200, 'x'))},
		typra::bus_fault::protocol, 0, {}},
};

class batch_test : public testing::TestWithParam<batch_case> {};

TEST_P(batch_test, each_reply_lands_in_its_calls_place)
{
	const batch_case& c = GetParam();
	fake_bus bus;
	bus.replies = c.replies;
	typra::dbus_reply replies[3];
	const typra::bus_outcome what =
		typra::dbus_exchange(bus, nullptr, "/r", batch, 3, replies, 2000);
	ASSERT_EQ(what.fault, c.fault);
	EXPECT_TRUE(bus.closed);
	// Sent at once and in order, serials 2, 3 and 4 after Hello's 1.
	size_t at = 0;
	for (uint32_t i = 0; i < 3; ++i) {
		uint8_t call[256];
		const size_t n = typra::dbus_message(batch[i], 2 + i, call, sizeof call);
		// Searching on from the last match checks the order too: a call sent ahead of the one
		// before it would not be found.
		at = bus.sent.find(std::string(reinterpret_cast<char*>(call), n), at);
		EXPECT_NE(at, std::string::npos) << "call " << i;
	}
	if (c.fault == typra::bus_fault::error) {
		EXPECT_EQ(what.failed, c.failed);
	}
	if (c.fault != typra::bus_fault::none)
		return;
	for (size_t i = 0; i < 3; ++i) {
		typra::dbus_reader r(replies[i]);
		char type[4];
		uint32_t v = 0;
		EXPECT_STREQ(replies[i].signature, "v");
		// A v body starts with the signature of what it holds, so the type must be read before the
		// number, and && keeps that order. The int32 is read as its 32 bits, which is the same
		// number for these positive values.
		EXPECT_TRUE(r.signature(type, sizeof type) && r.u32(v));
		EXPECT_STREQ(type, "i");
		EXPECT_EQ(v, c.values[i]) << "call " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(table, batch_test, testing::ValuesIn(batch_cases),
	[](const testing::TestParamInfo<batch_case>& info) { return info.param.name; });

TEST(dbus_exchange, calls_to_one_place_go_out_as_each_alone)
{
	// NameHasOwner for three names, one of them long: the bodies differ in size.
	const std::string names[] = {"org.a", "org.xfce.SettingsDaemon", ""};
	uint8_t bodies[3][64];
	typra::dbus_call calls[4];
	for (size_t i = 0; i < 3; ++i) {
		// A string is a four-byte length, its characters and a NUL, so the first two bodies are 4
		// + 5 + 1 = 10 and 4 + 23 + 1 = 28 bytes, and the header of each must give its own size.
		typra::dbus_writer w(bodies[i], sizeof bodies[i]);
		w.string(names[i].c_str());
		calls[i] = {typra::dbus_method_call, "org.freedesktop.DBus",
			"/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s",
			bodies[i], w.used()};
	}
	// One of a different member after them.
	calls[3] = calls[2];
	// Only the member differs from the call before, so a header wrongly reused for calls to one
	// place would show here.
	calls[3].member = "GetNameOwner";
	fake_bus bus;
	bus.replies = {auth_ok, from_bus(typra::dbus_method_return, 1) +
					from_bus(typra::dbus_method_return, 2) +
					from_bus(typra::dbus_method_return, 3) +
					from_bus(typra::dbus_method_return, 4) +
					from_bus(typra::dbus_method_return, 5)};
	ASSERT_EQ(typra::dbus_exchange(bus, nullptr, "/r", calls, 4, nullptr, 2000).fault,
		typra::bus_fault::none);
	uint8_t hello[256];
	const typra::dbus_call say_hello = {typra::dbus_method_call, "org.freedesktop.DBus",
		"/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", nullptr, nullptr, 0};
	// dbus_message fills hello while the arguments are evaluated, which is before the constructor
	// copies from it.
	std::string expected(reinterpret_cast<char*>(hello),
		typra::dbus_message(say_hello, 1, hello, sizeof hello));
	for (uint32_t i = 0; i < 4; ++i) {
		uint8_t call[256];
		expected.append(reinterpret_cast<char*>(call),
			typra::dbus_message(calls[i], 2 + i, call, sizeof call));
	}
	// Past the 25 bytes of AUTH and the 7 of BEGIN the whole stream must match, so nothing may
	// come between the calls or after them.
	EXPECT_EQ(bus.sent.substr(25 + 7), expected);
}

// Two exchanges on one dbus_connection, the first to the bus in dirs[0],
// the second in dirs[1].
struct kept_case {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	const char* dirs[2];
	std::vector<std::string> replies;
	bool ok[2];
	int connects;
	// 3 when the connection goes on after Hello's 1 and the first call's 2; 2 when a new Hello has
	// started the count again.
	uint32_t second_serial;  // of the second exchange's call
};

void PrintTo(const kept_case& c, std::ostream* os)
{
	*os << c.name;
}

// The reads of a row cover both exchanges in order, so a new connection shows as a second auth_ok.
// An error reply is enough to close the connection, as a_failure_closes_it expects, even though
// the socket itself still works.
const kept_case kept_cases[] = {
	{"the_same_bus_goes_on", {"/r", "/r"},
		{auth_ok,
			from_bus(typra::dbus_method_return, 1) +
				from_bus(typra::dbus_method_return, 2),
			from_bus(typra::dbus_method_return, 3)},
		{true, true}, 1, 3},
	{"another_bus_connects_again", {"/r", "/s"},
		{auth_ok,
			from_bus(typra::dbus_method_return, 1) +
				from_bus(typra::dbus_method_return, 2),
			auth_ok,
			from_bus(typra::dbus_method_return, 1) +
				from_bus(typra::dbus_method_return, 2)},
		{true, true}, 2, 2},
	{"a_failure_closes_it", {"/r", "/r"},
		{auth_ok, from_bus(typra::dbus_error, 2, "org.freedesktop.DBus.Error.AccessDenied"),
			auth_ok,
			from_bus(typra::dbus_method_return, 1) +
				from_bus(typra::dbus_method_return, 2)},
		{false, true}, 2, 2},
	// What came past the first reply is the start of the next exchange's.
	{"a_message_across_two_exchanges", {"/r", "/r"},
		{auth_ok,
			from_bus(typra::dbus_method_return, 1) +
				from_bus(typra::dbus_method_return, 2) +
				signal_from_bus.substr(0, 20),
			signal_from_bus.substr(20) + from_bus(typra::dbus_method_return, 3)},
		{true, true}, 1, 3},
};

class kept_test : public testing::TestWithParam<kept_case> {};

TEST_P(kept_test, one_connection_a_bus)
{
	const kept_case& c = GetParam();
	fake_bus bus;
	bus.replies = c.replies;
	typra::dbus_connection kept(bus);
	EXPECT_EQ(kept.exchange(nullptr, c.dirs[0], &change, 1, nullptr, 2000).fault ==
			  typra::bus_fault::none,
		c.ok[0]);
	const size_t first = bus.sent.size();
	EXPECT_EQ(kept.exchange(nullptr, c.dirs[1], &change, 1, nullptr, 2000).fault ==
			  typra::bus_fault::none,
		c.ok[1]);
	EXPECT_EQ(bus.connects, c.connects);
	EXPECT_EQ(bus.connected, std::string(c.dirs[1]) + "/bus");
	// Both exchanges together must use up the scripted reads; one left over would mean that an
	// exchange ended early.
	EXPECT_EQ(bus.received, static_cast<int>(c.replies.size()));
	const std::string second = bus.sent.substr(first);
	// On the same connection the call alone; on a new one AUTH, BEGIN and Hello first.
	uint8_t call[256];
	const size_t n = typra::dbus_message(change, c.second_serial, call, sizeof call);
	const std::string expected(reinterpret_cast<char*>(call), n);
	if (c.connects == 1)
		EXPECT_EQ(second, expected);
	else
		EXPECT_EQ(second.substr(0, 25), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
	EXPECT_NE(second.find(expected), std::string::npos);
	// Unlike dbus_exchange, which leaves the fake closed on return, a kept connection stays open
	// after a success until close().
	kept.close();
	EXPECT_TRUE(bus.closed);
}

INSTANTIATE_TEST_SUITE_P(table, kept_test, testing::ValuesIn(kept_cases),
	[](const testing::TestParamInfo<kept_case>& info) { return info.param.name; });

TEST(dbus_exchange, a_batch_of_none_or_too_many_is_not_sent)
{
	fake_bus bus;
	// Nine calls, one past max_batch, each a valid one, so only the count can be the reason for
	// the failure.
	typra::dbus_call many[typra::max_batch + 1] = {};
	for (auto& c : many)
		c = batch[0];
	EXPECT_EQ(typra::dbus_exchange(bus, nullptr, "/r", many, 0, nullptr, 2000).fault,
		typra::bus_fault::protocol);
	EXPECT_EQ(
		typra::dbus_exchange(bus, nullptr, "/r", many, typra::max_batch + 1, nullptr, 2000)
			.fault,
		typra::bus_fault::protocol);
	// The count must be checked before connecting, so neither try may have opened a socket.
	EXPECT_TRUE(bus.connected.empty());
}

}  // namespace
