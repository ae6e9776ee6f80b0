/*
 * Runs xfconf_write against a fake bus that plays back prepared replies and records what was sent.
 * Each table row gives a connect error or the replies, with the result and message they must lead
 * to. After a connection that worked, the test also builds the three SetProperty messages itself
 * and looks for their exact bytes among those sent, even in rows that fail, since all calls go out
 * before the answers are judged.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kbdservice/setting.h"
#include "linux/io/dbus.h"
#include "linux/io/dbusiofake.h"
#include "linux/session/session.h"
#include "linux/targets/xfce/xfce.h"

namespace {

// XFCE: three SetProperty calls, then three GetProperty calls whose replies
// must hold what was set.
struct xfconf_case {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	int connect_error;
	// What the bus sends, in order: the answer to authentication, then the messages joined into
	// one string.
	std::vector<std::string> replies;
	bool ok;
	// Compared only when ok is false.
	const char* detail;
};

void PrintTo(const xfconf_case& c, std::ostream* os)
{
	*os << c.name;
}

// Replies to the three sets (2-4), and the gets (5-7) holding these.
std::string xfconf_answers(
	const std::string& repeat, const std::string& delay, const std::string& rate)
{
	// Serial 1 is the Hello that opens a D-Bus connection, so typra's own calls start at 2. The
	// gets carry a variant, whose body the caller supplies with its signature already in it.
	return from_bus(typra::dbus_method_return, 1) + from_bus(typra::dbus_method_return, 2) +
	       from_bus(typra::dbus_method_return, 3) + from_bus(typra::dbus_method_return, 4) +
	       from_bus(typra::dbus_method_return, 5, nullptr, "v", repeat) +
	       from_bus(typra::dbus_method_return, 6, nullptr, "v", delay) +
	       from_bus(typra::dbus_method_return, 7, nullptr, "v", rate);
}

// Makes a variant of the wrong type: the text "500" must not count as the number 500.
std::string variant_string(const char* s)
{
	uint8_t body[64];
	typra::dbus_writer b(body, sizeof body);
	b.signature("s");
	b.string(s);
	return std::string(reinterpret_cast<const char*>(body), b.used());
}

// A D-Bus boolean takes four bytes like an integer, so variant_int serves with signature "b". This
// must stay above the table, which copies it while being initialised.
const std::string on = variant_int(1, "b");
// The setting under test asks for repeat on, delay 500 and rate 30. Gets are checked in that order
// and the first mismatch makes the message, so a row spoils one property only. The type counts as
// well as the value: 500 as "u" fails although the number is right. In the NUL row the string's
// length, 8, is given because the literal would otherwise end at its first NUL.
const xfconf_case xfconf_cases[] = {
	{"holds_it", 0, {auth_ok, xfconf_answers(on, variant_int(500), variant_int(30))}, true, ""},
	{"holds_another_rate", 0, {auth_ok, xfconf_answers(on, variant_int(500), variant_int(20))},
		false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat/Rate=20, not "
		"30"},
	{"repeat_off", 0,
		{auth_ok, xfconf_answers(variant_int(0, "b"), variant_int(500), variant_int(30))},
		false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat=0, not 1"},
	{"delay_as_text", 0, {auth_ok, xfconf_answers(on, variant_string("500"), variant_int(30))},
		false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat/Delay as s, "
		"not "
		"500"},
	// A signature of two bytes, "b" and a NUL, is not the signature "b".
	{"nul_in_signature", 0,
		{auth_ok, xfconf_answers(std::string("\x02"
						     "b\0\0\x01\0\0\0",
						 8),
				  variant_int(500), variant_int(30))},
		false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat as nothing "
		"typra "
		"reads, not 1"},
	{"delay_unsigned", 0, {auth_ok, xfconf_answers(on, variant_int(500, "u"), variant_int(30))},
		false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat/Delay as u, "
		"not "
		"500"},
	{"locked", 0,
		{auth_ok, from_bus(typra::dbus_method_return, 2) +
				  from_bus(typra::dbus_error, 3,
					  "org.xfce.Xfconf.Error.PermissionDenied",
					  "Permission denied for modifying property "
					  "\"/Default/KeyRepeat/Delay\" on channel \"keyboards\"")},
		false,
		"org.xfce.Xfconf.Error.PermissionDenied: Permission denied for modifying property "
		"\"/Default/KeyRepeat/Delay\" on channel \"keyboards\""},
	{"no_xfconfd", 0,
		{auth_ok,
			from_bus(typra::dbus_error, 2, "org.freedesktop.DBus.Error.ServiceUnknown",
				"The name org.xfce.Xfconf was not provided by any .service files")},
		false,
		"org.freedesktop.DBus.Error.ServiceUnknown: The name org.xfce.Xfconf was not "
		"provided "
		"by any .service files; install xfconf (Debian: xfconf)"},
	{"no_bus", ENOENT, {}, false,
		"no session bus at /r/bus: No such file or directory; run typra inside the XFCE "
		"session"},
};

class xfconf_test : public testing::TestWithParam<xfconf_case> {};

TEST_P(xfconf_test, sets_then_reads_back_the_same)
{
	const xfconf_case& c = GetParam();
	fake_bus bus;
	bus.connect_error = c.connect_error;
	bus.replies = c.replies;
	char detail[256] = "untouched";
	// With no address the socket is bus under the runtime directory, here /r/bus, as the no_bus
	// row's message shows.
	EXPECT_EQ(typra::xfconf_write(
			  bus, nullptr, "/r", 2000, typra::decode(0x0100), detail, sizeof detail),
		c.ok);
	if (!c.ok) {
		EXPECT_STREQ(detail, c.detail);
	}
	// Without a connection nothing was sent, so there are no messages to look for.
	if (c.connect_error)
		return;
	// The sets as xfconf-query makes them: a bool and two int32s.
	struct {
		const char* property;
		const char* type;
		// Holds the bool and both int32s alike, as each is four bytes on the wire.
		uint32_t value;
	} const sets[] = {{"/Default/KeyRepeat", "b", 1}, {"/Default/KeyRepeat/Delay", "i", 500},
		{"/Default/KeyRepeat/Rate", "i", 30}};
	for (uint32_t i = 0; i < 3; ++i) {
		uint8_t body[128];
		typra::dbus_writer w(body, sizeof body);
		w.string("keyboards");
		w.string(sets[i].property);
		w.signature(sets[i].type);
		w.u32(sets[i].value);
		const typra::dbus_call set = {typra::dbus_method_call, "org.xfce.Xfconf",
			"/org/xfce/Xfconf", "org.xfce.Xfconf", "SetProperty", "ssv", body,
			w.used()};
		uint8_t msg[256];
		// The serial is part of the message, so a match also ties each property to its place:
		// repeat 2, delay 3, rate 4.
		const size_t n = typra::dbus_message(set, 2 + i, msg, sizeof msg);
		EXPECT_NE(bus.sent.find(std::string(reinterpret_cast<char*>(msg), n)),
			std::string::npos)
			<< sets[i].property;
	}
}

// The row's name ends up in the test's name, so it must be unique and free of spaces and
// punctuation other than underscores.
INSTANTIATE_TEST_SUITE_P(table, xfconf_test, testing::ValuesIn(xfconf_cases),
	[](const testing::TestParamInfo<xfconf_case>& info) { return info.param.name; });

// In another user's session xfconfd is not even asked.
}  // namespace
