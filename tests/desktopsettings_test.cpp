/*
 * Checks how typra writes keyboard repeat settings for GNOME, Cinnamon, MATE, KDE and XFCE, and
 * reads them back. The first tests compare marshalled messages, changesets and parsed files with
 * known data. The bus tests then script a fakebus with replies made by frombus() and its variants;
 * serials tie them together, Hello being 1 and typra's own calls counting up from 2. The last
 * tests use real child processes, for programs found on PATH and for signals held during a change,
 * so they touch process-wide state such as PATH and the current directory.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "linux/io/dbus.h"
#include "linux/io/signals.h"
#include "linux/io/spawn.h"
#include "linux/targets/cinnamon/cinnamon.h"
#include "linux/targets/gnome/gnome.h"
#include "linux/targets/kde/kde.h"
#include "linux/targets/mate/mate.h"
#include "linux/targets/xfce/xfce.h"
#include "tests/fakes/dbusio.h"

namespace {

// Reads two digits at a time, so "6c01" gives 0x6c and 0x01. A single digit left at the end is
// dropped without notice, which matters when an expected blob is edited.
std::vector<uint8_t> hex(const char* s)
{
	std::vector<uint8_t> out;
	for (; s[0] && s[1]; s += 2)
		out.push_back(static_cast<uint8_t>(std::stoi(std::string(s, 2), nullptr, 16)));
	return out;
}

// Expected bytes below come from GLib itself: GDBusMessage.to_blob() for the
// D-Bus messages, GVariant.get_data() for the dconf changeset.

TEST(dbusmessage, asgdbusmarshalsthemethodcall)
{
	// An ay is marshalled as a 32-bit length, here 3 with its lowest byte first, and then the
	// bytes themselves.
	const uint8_t body[] = {3, 0, 0, 0, 1, 2, 3};
	const typra::dbuscall c = {typra::dbusmethodcall, "ca.desrt.dconf",
		"/ca/desrt/dconf/Writer/user", "ca.desrt.dconf.Writer", "Change", "ay", body,
		sizeof body};
	uint8_t out[512];
	// The 2 is the message's serial. The returned size bounds the comparison, so bytes missing or
	// added at the end fail it too.
	const size_t n = typra::dbusmessage(c, 2, out, sizeof out);
	EXPECT_EQ(std::vector<uint8_t>(out, out + n),
		hex("6c01000107000000020000007700000001016f001b0000002f63612f64657372742f64636f6e"
		    "662f5772697465722f757365720000000000020173001500000063612e64657372742e6463"
		    "6f6e662e577269746572000000060173000e00000063612e64657372742e64636f6e660000"
		    "080167000261790003017300060000004368616e6765000003000000010203"));
}

TEST(dbusmessage, amessagewithnobodyendsonitsheaderspadding)
{
	const typra::dbuscall c = {typra::dbusmethodcall, "org.freedesktop.DBus",
		"/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", nullptr, nullptr, 0};
	uint8_t out[512];
	const size_t n = typra::dbusmessage(c, 1, out, sizeof out);
	EXPECT_EQ(std::vector<uint8_t>(out, out + n),
		hex("6c01000100000000010000006e00000001016f00150000002f6f72672f667265656465736b74"
		    "6f702f4442757300000002017300140000006f72672e667265656465736b746f702e444275"
		    "730000000006017300140000006f72672e667265656465736b746f702e4442757300000000"
		    "030173000500000048656c6c6f000000"));
	// A buffer one byte short gives 0 and not a cut message, even though the end of this message
	// is just padding.
	EXPECT_EQ(typra::dbusmessage(c, 1, out, n - 1), 0u);
}

TEST(kde, thenotificationiskconfigssignal)
{
	uint8_t body[256];
	// The body is marshalled on its own first, because the message header has to state its length.
	const size_t bodysize = typra::kdenotifybody(body, sizeof body);
	// A signal goes to whoever listens, so there is no destination to name and nullptr leaves that
	// header field out.
	const typra::dbuscall c = {typra::dbussignal, nullptr, "/kcminputrc",
		"org.kde.kconfig.notify", "ConfigChanged", "a{saay}", body, bodysize};
	uint8_t out[512];
	const size_t n = typra::dbusmessage(c, 2, out, sizeof out);
	EXPECT_EQ(std::vector<uint8_t>(out, out + n),
		hex("6c04010149000000020000005e00000001016f000b0000002f6b636d696e707574726300000000"
		    "00"
		    "02017300160000006f72672e6b64652e6b636f6e6669672e6e6f7469667900000801670007617b"
		    "73"
		    "6161797d00000000030173000d000000436f6e6669674368616e67656400000041000000000000"
		    "00"
		    "080000004b6579626f617264000000002d0000000b00000052657065617444656c6179000a0000"
		    "00"
		    "526570656174526174650000090000004b6579526570656174"));
}

// The changeset's bytes up to repeat-interval's value, then the value, then the tail.
const char* const changesethead =
	"2f6f72672f676e6f6d652f6465736b746f702f7065726970686572616c732f6b6579626f6172642f726570"
	"6561740000010062002f0000002f6f72672f676e6f6d652f6465736b746f702f7065726970686572616c73"
	"2f6b6579626f6172642f64656c6179000000f40100000075002e2f6f72672f676e6f6d652f6465736b746f"
	"702f7065726970686572616c732f6b6579626f6172642f7265706561742d696e74657276616c00";

struct changeset {
	// The preset in packed form, which decode() turns into a delay and a rate.
	uint16_t param;
	// The interval's bytes as hex digits, the one part of the changeset that differs between the
	// rows.
	const char* interval;
};

// The lowest byte comes first: 21000000 is 33 and f4010000 is 500, the intervals that the same two
// presets get for Cinnamon in the dconfkeys cases further down.
const changeset changesetcases[] = {{0x0100, "21000000"}, {0x011f, "f4010000"}};

class changesettest : public testing::TestWithParam<changeset> {};

TEST_P(changesettest, thechangesetisgvariants)
{
	const changeset& c = GetParam();
	uint8_t out[512];
	const size_t n = typra::gnomechangeset(typra::decode(c.param), out, sizeof out);
	// The expected blob is put together as hex text, head, interval and tail, and turned into
	// bytes once.
	const std::string want = std::string(changesethead) + c.interval + "007500383570b0";
	EXPECT_EQ(std::vector<uint8_t>(out, out + n), hex(want.c_str())) << c.interval;
	// Uses the exact size found above, so one byte less has to be refused with 0.
	EXPECT_EQ(typra::gnomechangeset(typra::decode(c.param), out, n - 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(table, changesettest, testing::ValuesIn(changesetcases));

// A database as dconf-service wrote it for repeat true, delay 500 and
// repeat-interval 33.
const char* const dconfdb =
	"4756617269616e740000000000000000180000001c01000000000028090000000000000002000000"
	"04000000060000000600000006000000080000000900000009000000b988fdda050000001c010000"
	"08004c002401000028010000e87e203008000000280100000600760030010000330100003aa682bb"
	"08000000330100000f007600480100004e0100004b50900b060000004e01000004004c0054010000"
	"580100007617136d0800000058010000050076006001000066010000b0b724300300000066010000"
	"06004c006c01000070010000d4b50200ffffffff7001000001004c007401000078010000678a5749"
	"00000000780100000c004c008401000088010000076e9f42070000008801000009004c0094010000"
	"a00100006465736b746f702f0700000072657065617400000100627265706561742d696e74657276"
	"616c0000000000002100000000756f72672f00000500000064656c6179000000f40100000075676e"
	"6f6d652f000000002f000000030000007065726970686572616c732f080000006b6579626f617264"
	"2f000000040000000100000002000000";

TEST(gnome, readsthekeybackfromdconfsdatabase)
{
	const std::vector<uint8_t> db = hex(dconfdb);
	const std::string k = "/org/gnome/desktop/peripherals/keyboard/";
	// A lookup has to match the full path and the stored type. The failing rows ask for a bool as
	// 'u', for the last part of a key's name, for a path with a part left out and for one without
	// its leading slash.
	struct {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
		std::string key;
		char type;
		// How much of the database the reader is told of. At 200 and at 20 bytes it has to notice
		// that the data ends early instead of following offsets past the limit.
		size_t size;
		bool found;
		uint32_t value;
	} const cases[] = {
		{k + "delay", 'u', db.size(), true, 500},
		{k + "repeat-interval", 'u', db.size(), true, 33},
		{k + "repeat", 'b', db.size(), true, 1},
		{k + "repeat", 'u', db.size(), false, 0},
		{k + "interval", 'u', db.size(), false, 0},
		{"/org/gnome/desktop/keyboard/delay", 'u', db.size(), false, 0},
		{"org/gnome/desktop/peripherals/keyboard/delay", 'u', db.size(), false, 0},
		{k + "delay", 'u', 200, false, 0},  // cut short
		{k + "delay", 'u', 20, false, 0},
	};
	for (const auto& c : cases) {
		// Starts at 0 and is compared after failures too, so a lookup that fails must not leave a
		// value behind. A bool comes back as 1.
		uint32_t value = 0;
		EXPECT_EQ(
			typra::dconfvalue(db.data(), c.size, c.key.c_str(), c.type, value), c.found)
			<< c.key << " " << c.size;
		EXPECT_EQ(value, c.value) << c.key;
	}
	std::vector<uint8_t> bigendian = db;
	// Changing the first byte alone has to make the database unreadable; the result must not be a
	// number with its bytes swapped.
	bigendian[0] = 'r';
	uint32_t value = 0;
	EXPECT_FALSE(typra::dconfvalue(
		bigendian.data(), bigendian.size(), (k + "delay").c_str(), 'u', value));
}

struct ratetext {
	// The rate times ten, so 267 is 26.7 a second without any floating point. A last digit of 0
	// drops the point as well: 300 gives "30", not "30.0".
	int tenths;
	const char* text;
};

const ratetext kderatecases[] = {{300, "30"}, {20, "2"}, {267, "26.7"}, {109, "10.9"}};

class kderatetest : public testing::TestWithParam<ratetext> {};

TEST_P(kderatetest, therateistheattablesasecond)
{
	const ratetext& c = GetParam();
	char out[16];
	typra::kderate(c.tenths, out, sizeof out);
	EXPECT_STREQ(out, c.text);
}

INSTANTIATE_TEST_SUITE_P(table, kderatetest, testing::ValuesIn(kderatecases));

struct kconfigline {
	const char* ini;
	bool found;
	const char* value;
};

// The last match in the group wins, so 9 followed by 30 gives 30. [Keyboard][Sub] is a group of
// its own and its 1 doesn't count, blanks and a carriage return around the value are dropped, and
// a longer key or a name without an equals sign is no match.
const kconfigline kconfigcases[] = {
	{"[Keyboard]\nRepeatRate=30\n", true, "30"},
	{"[Mouse]\nRepeatRate=9\n\n[Keyboard]\nNumLock=2\nRepeatRate = 2 \r\n", true, "2"},
	{"[Keyboard]\nRepeatRate=9\n[Keyboard][Sub]\nRepeatRate=1\n", true, "9"},
	{"[Keyboard]\nRepeatRateX=9\nRepeatRate", false, ""},
	{"[Mouse]\nRepeatRate=30\n", false, ""},
	{"RepeatRate=30\n", false, ""},
	{"[Keyboard]\nRepeatRate=26.7", true, "26.7"},  // no final line ending
	{"[Keyboard]\nRepeatRate=9\nRepeatRate=30\n", true, "30"},
};

class kconfigtest : public testing::TestWithParam<kconfigline> {};

TEST_P(kconfigtest, readsthekeyofitsgroupback)
{
	const kconfigline& c = GetParam();
	char out[16] = "";
	// The text goes in with its length, as a file's content would, and the function's result says
	// whether the key was there.
	EXPECT_EQ(typra::kconfigvalue(
			  c.ini, std::strlen(c.ini), "Keyboard", "RepeatRate", out, sizeof out),
		c.found)
		<< c.ini;
	// For a missing key the content of out is left unchecked.
	if (c.found) {
		EXPECT_STREQ(out, c.value) << c.ini;
	}
}

INSTANTIATE_TEST_SUITE_P(table, kconfigtest, testing::ValuesIn(kconfigcases));

TEST(kde, anoutputofnobytesisleftalone)
{
	const char ini[] = "[Keyboard]\nRepeatRate=30\n";
	char out[4] = "abc";
	// The size leaves out the literal's NUL. With a capacity of 0 not even a terminator may be
	// written, yet the key still counts as found.
	EXPECT_TRUE(typra::kconfigvalue(ini, sizeof ini - 1, "Keyboard", "RepeatRate", out, 0));
	EXPECT_STREQ(out, "abc");
}

// A message from the bus: a method return or error to serial, or a signal,
// with a body of that signature.
std::string frombus(uint8_t type, uint32_t replyto, const char* error, const char* signature,
	const std::string& body)
{
	// Room for the largest scripted message, header and body together; a longer body in a new case
	// needs a larger buffer.
	uint8_t out[1024];
	typra::dbuswriter w(out, sizeof out);
	// The fixed start of a D-Bus message: byte order, where l is little-endian, type, flags,
	// protocol version 1, the body's length and the sender's own serial. The 7 is the bus's number
	// for its message and plays no part in matching; the reply serial below does that.
	w.byte('l');
	w.byte(type);
	w.byte(0);
	w.byte(1);
	w.u32(static_cast<uint32_t>(body.size()));
	w.u32(7);
	// Opens the array of header fields, whose entries are aligned to 8. Its length isn't known
	// yet, so the matching end() has to come after the last field.
	const auto fields = w.begin(8);
	// D-Bus has no serial 0, so 0 can mean that no reply serial is written. Each field is aligned
	// to 8 and holds its code, a signature and the value; code 5 is the serial of the call being
	// answered.
	if (replyto) {
		w.align(8);
		w.byte(5);
		w.signature("u");
		w.u32(replyto);
	}
	if (error) {
		// Code 4 carries the error's name. The readable text, if there is one, is the body's first
		// string.
		w.align(8);
		w.byte(4);
		w.signature("s");
		w.string(error);
	}
	if (signature) {
		// Code 8 names the body's types and is itself of type g, so signature() runs twice: once
		// for the field's type and once for its value.
		w.align(8);
		w.byte(8);
		w.signature("g");
		w.signature(signature);
	}
	if (type == typra::dbussignal) {
		w.align(8);
		w.byte(3);
		w.signature("s");
		w.string("NameAcquired");
	}
	w.end(fields);
	// The header is padded to 8 even when no body follows, and the padding is not part of the
	// fields' length.
	w.align(8);
	w.bytes(body.data(), body.size());
	return std::string(reinterpret_cast<const char*>(out), w.used());
}

// The same with a string for its body, or none.
std::string frombus(
	uint8_t type, uint32_t replyto, const char* error = nullptr, const char* text = nullptr)
{
	uint8_t body[256] = {};
	typra::dbuswriter b(body, sizeof body);
	if (text)
		b.string(text);
	// Without a text both the signature and the body are left out, as an empty body has no type to
	// announce.
	return frombus(type, replyto, error, text ? "s" : nullptr,
		std::string(reinterpret_cast<const char*>(body), b.used()));
}

// A variant holding a 32-bit value of type ('i', 'u' or 'b'), as a reply's body.
std::string variantint(uint32_t v, const char* type = "i")
{
	uint8_t body[16];
	typra::dbuswriter b(body, sizeof body);
	// A variant is its signature and then the value. The signature takes three bytes, a length,
	// the letter and a NUL, and u32() goes to the next multiple of 4, so the body is 8 bytes. A
	// bool is 32 bits wide on the bus too, so one helper serves the three types.
	b.signature(type);
	b.u32(v);
	return std::string(reinterpret_cast<const char*>(body), b.used());
}

const std::string authok = "OK 1234deadbeef\r\n";

struct exchange {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	// The bus address as the environment would give it; nullptr makes typra fall back on the bus
	// socket in runtimedir.
	const char* address;
	const char* runtimedir;
	int connecterror;
	// What the bus sends, one string per read. An empty one stands for a closed connection and
	// "-104" for a failed read with that errno, as the hungup and reset rows expect.
	std::vector<std::string> replies;
	// Where the connection has to go, with @ in front of an abstract socket's name, or empty when
	// typra must give up before connecting.
	const char* connected;
	bool ok;
	const char* detail;
};

void PrintTo(const exchange& e, std::ostream* os)
{
	*os << e.name;
}

// Messages may be cut or joined at any point: repliedinpieces breaks the OK line after "OK 12" and
// a reply after 20 bytes. In its address %2c is a comma and not the end of the path, and the
// abstract row skips a tcp entry to reach the one typra can use. In errorforhello the error to
// serial 1 is passed over and the one to serial 2 is reported.
const exchange exchanges[] = {
	{"replied", nullptr, "/run/user/1000", 0,
		{authok, frombus(typra::dbusmethodreturn, 1) + frombus(typra::dbussignal, 0),
			frombus(typra::dbusmethodreturn, 2, nullptr, "tag")},
		"/run/user/1000/bus", true, ""},
	{"repliedinpieces", "unix:path=/tmp/b%2cus,guid=1", nullptr, 0,
		{"OK 12", "34\r\n", frombus(typra::dbusmethodreturn, 1).substr(0, 20),
			frombus(typra::dbusmethodreturn, 1).substr(20) +
				frombus(typra::dbusmethodreturn, 2)},
		"/tmp/b,us", true, ""},
	{"abstract", "tcp:host=x;unix:abstract=/tmp/dbus-Q,guid=1", "/run/user/1000", 0,
		{authok, frombus(typra::dbusmethodreturn, 2)}, "@/tmp/dbus-Q", true, ""},
	{"noaddress", nullptr, nullptr, 0, {}, "", false,
		"no session bus: neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set"},
	{"badaddress", "tcp:host=localhost,port=1", nullptr, 0, {}, "", false,
		"no unix socket in the session bus address tcp:host=localhost,port=1"},
	{"nobus", nullptr, "/run/user/1000", ENOENT, {}, "/run/user/1000/bus", false,
		"no session bus at /run/user/1000/bus: No such file or directory"},
	{"refused", nullptr, "/r", 0, {"REJECTED EXTERNAL\r\n"}, "/r/bus", false,
		"the session bus at /r/bus refused typra's user"},
	{"silent", nullptr, "/r", 0, {authok}, "/r/bus", false,
		"the session bus at /r/bus did not answer within 2000 ms"},
	{"hungup", nullptr, "/r", 0, {authok, ""}, "/r/bus", false,
		"the session bus at /r/bus closed the connection"},
	{"reset", nullptr, "/r", 0, {authok, "-104"}, "/r/bus", false,
		"the session bus at /r/bus: Connection reset by peer"},
	{"garbage", nullptr, "/r", 0, {authok, std::string(32, 'x')}, "/r/bus", false,
		"the session bus at /r/bus sent what typra can't read"},
	{"errorreply", nullptr, "/r", 0,
		{authok, frombus(typra::dbuserror, 2, "org.freedesktop.DBus.Error.ServiceUnknown",
				 "The name ca.desrt.dconf was not provided by any .service files")},
		"/r/bus", false,
		"org.freedesktop.DBus.Error.ServiceUnknown: The name ca.desrt.dconf was not "
		"provided by any .service files"},
	{"errorforhello", nullptr, "/r", 0,
		{authok,
			frombus(typra::dbuserror, 1, "org.freedesktop.DBus.Error.AccessDenied",
				"no"),
			frombus(typra::dbuserror, 2, "org.freedesktop.DBus.Error.AccessDenied")},
		"/r/bus", false, "org.freedesktop.DBus.Error.AccessDenied"},
};

class exchangetest : public testing::TestWithParam<exchange> {};

const uint8_t blob[] = {1, 0, 0, 0, 7};
// Shared by the exchange cases. It keeps a pointer to blob, which therefore has to be static too.
const typra::dbuscall change = {typra::dbusmethodcall, "ca.desrt.dconf",
	"/ca/desrt/dconf/Writer/user", "ca.desrt.dconf.Writer", "Change", "ay", blob, sizeof blob};

TEST_P(exchangetest, endsasthebusanswers)
{
	const exchange& e = GetParam();
	fakebus bus;
	bus.connecterror = e.connecterror;
	bus.replies = e.replies;
	// The 2000 ms are also the number that the silent row expects in its message.
	const typra::busoutcome what =
		typra::dbusexchange(bus, e.address, e.runtimedir, change, 2000);
	char detail[256];
	typra::describe(what, detail, sizeof detail);
	// The detail is compared for successes too, where describe() has to give an empty text.
	EXPECT_EQ(what.fault == typra::busfault::none, e.ok);
	EXPECT_STREQ(detail, e.detail);
	EXPECT_EQ(bus.connected, e.connected);
	// Nothing is sent when there was no address or no connection, so the checks on the handshake
	// apply only after one was made.
	if (!bus.sent.empty()) {
		// A NUL, then EXTERNAL with the uid's digits in hex: "1000".
		EXPECT_EQ(bus.sent.substr(0, 25), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
	}
	// A bus that refuses the user must not be sent more, so BEGIN and the call are expected in the
	// other cases. BEGIN starts at byte 25, right behind the NUL, the 14 characters of "AUTH
	// EXTERNAL ", the 8 hex digits and the line ending.
	if (what.fault != typra::busfault::refused && !bus.sent.empty()) {
		EXPECT_EQ(bus.sent.substr(25, 7), "BEGIN\r\n");
		uint8_t call[256];
		// Built again with serial 2, since Hello took 1. The same bytes have to be somewhere in
		// what was sent.
		const size_t n = typra::dbusmessage(change, 2, call, sizeof call);
		EXPECT_NE(bus.sent.find(std::string(reinterpret_cast<char*>(call), n)),
			std::string::npos);
	}
}

INSTANTIATE_TEST_SUITE_P(table, exchangetest, testing::ValuesIn(exchanges),
	[](const testing::TestParamInfo<exchange>& info) { return info.param.name; });

TEST(dbusexchange, asignalisoutwhenthebusanswersthegetidafterit)
{
	uint8_t body[256];
	// The last initializer fills body and gives its size at once. The call keeps a pointer to the
	// array, so body has to outlive the exchange.
	const typra::dbuscall signal = {typra::dbussignal, nullptr, "/kcminputrc",
		"org.kde.kconfig.notify", "ConfigChanged", "a{saay}", body,
		typra::kdenotifybody(body, sizeof body)};
	fakebus bus;
	// A signal gets no reply, so typra sends a GetId behind it: Hello is 1, the signal 2 and GetId
	// 3. Once 3 is answered, the bus has read the signal before it.
	bus.replies = {authok, frombus(typra::dbusmethodreturn, 1),
		frombus(typra::dbusmethodreturn, 2), frombus(typra::dbusmethodreturn, 3)};
	EXPECT_EQ(
		typra::dbusexchange(bus, nullptr, "/r", signal, 2000).fault, typra::busfault::none);
	EXPECT_EQ(bus.received, 4);  // the reply to 2 is not the one that counts
	EXPECT_TRUE(bus.closed);
	EXPECT_NE(bus.sent.find("GetId"), std::string::npos);
}

// A batch: three calls on one connection, their replies in any order.
const typra::dbuscall batch[] = {
	{typra::dbusmethodcall, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
		"GetProperty", nullptr, nullptr, 0},
	{typra::dbusmethodcall, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
		"ListChannels", nullptr, nullptr, 0},
	{typra::dbusmethodcall, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
		"PropertyExists", nullptr, nullptr, 0},
};

struct batchcase {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	std::vector<std::string> replies;
	typra::busfault fault;
	// Counts from 0 within the batch. The second call has serial 3, so an error to 3 means that
	// call 1 failed.
	size_t failed;
	uint32_t values[3];  // each call's reply holds, when the batch went through
};

void PrintTo(const batchcase& c, std::ostream* os)
{
	*os << c.name;
}

// A reply belongs to the call at its serial minus 2, whatever the order. In repeatedreply the
// second answer to serial 2 holds 9 and is dropped, so the first call keeps 500. In unanswered
// serial 3 is missing, and the batch times out although the other two came.
const batchcase batchcases[] = {
	{"inorder",
		{authok,
			frombus(typra::dbusmethodreturn, 1) +
				frombus(typra::dbusmethodreturn, 2, nullptr, "v", variantint(500)) +
				frombus(typra::dbusmethodreturn, 3, nullptr, "v", variantint(30)) +
				frombus(typra::dbusmethodreturn, 4, nullptr, "v", variantint(1))},
		typra::busfault::none, 0, {500, 30, 1}},
	{"outoforder",
		{authok, frombus(typra::dbusmethodreturn, 4, nullptr, "v", variantint(1)),
			frombus(typra::dbussignal, 0) +
				frombus(typra::dbusmethodreturn, 2, nullptr, "v", variantint(500)),
			frombus(typra::dbusmethodreturn, 1) +
				frombus(typra::dbusmethodreturn, 3, nullptr, "v", variantint(30))},
		typra::busfault::none, 0, {500, 30, 1}},
	{"repeatedreply",
		{authok, frombus(typra::dbusmethodreturn, 2, nullptr, "v", variantint(500)) +
				 frombus(typra::dbusmethodreturn, 2, nullptr, "v", variantint(9)) +
				 frombus(typra::dbusmethodreturn, 3, nullptr, "v", variantint(30)) +
				 frombus(typra::dbusmethodreturn, 4, nullptr, "v", variantint(1))},
		typra::busfault::none, 0, {500, 30, 1}},
	{"unanswered",
		{authok, frombus(typra::dbusmethodreturn, 2, nullptr, "v", variantint(500)) +
				 frombus(typra::dbusmethodreturn, 4, nullptr, "v", variantint(1))},
		typra::busfault::timeout, 0, {}},
	{"errortothesecond",
		{authok, frombus(typra::dbusmethodreturn, 2, nullptr, "v", variantint(500)) +
				 frombus(typra::dbuserror, 3,
					 "org.xfce.Xfconf.Error.PropertyNotFound")},
		typra::busfault::error, 1, {}},
	{"bodytoolarge",
		{authok, frombus(typra::dbusmethodreturn, 2, nullptr, "ay",
				 std::string(4, '\0') + std::string(200, 'x'))},
		typra::busfault::protocol, 0, {}},
};

class batchtest : public testing::TestWithParam<batchcase> {};

TEST_P(batchtest, eachreplylandsinitscallsplace)
{
	const batchcase& c = GetParam();
	fakebus bus;
	bus.replies = c.replies;
	// One place per call; the exchange fills them by serial and not by arrival.
	typra::dbusreply replies[3];
	const typra::busoutcome what =
		typra::dbusexchange(bus, nullptr, "/r", batch, 3, replies, 2000);
	ASSERT_EQ(what.fault, c.fault);
	EXPECT_TRUE(bus.closed);
	// Sent at once and in order, serials 2, 3 and 4 after Hello's 1.
	size_t at = 0;
	// Each search starts where the last call was found, so calls sent in the wrong order fail. The
	// serials differ, so a call can't be matched twice.
	for (uint32_t i = 0; i < 3; ++i) {
		uint8_t call[256];
		const size_t n = typra::dbusmessage(batch[i], 2 + i, call, sizeof call);
		at = bus.sent.find(std::string(reinterpret_cast<char*>(call), n), at);
		EXPECT_NE(at, std::string::npos) << "call " << i;
	}
	if (c.fault == typra::busfault::error) {
		EXPECT_EQ(what.failed, c.failed);
	}
	// After a fault the replies may be partly filled and are not looked at.
	if (c.fault != typra::busfault::none)
		return;
	// Reads a variant back in the order it was written: first its signature, then the number. The
	// signature in the header says v, the one inside the body says what the v holds.
	for (size_t i = 0; i < 3; ++i) {
		typra::dbusreader r(replies[i]);
		char type[4];
		uint32_t v = 0;
		EXPECT_STREQ(replies[i].signature, "v");
		EXPECT_TRUE(r.signature(type, sizeof type) && r.u32(v));
		EXPECT_STREQ(type, "i");
		EXPECT_EQ(v, c.values[i]) << "call " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(table, batchtest, testing::ValuesIn(batchcases),
	[](const testing::TestParamInfo<batchcase>& info) { return info.param.name; });

TEST(dbusexchange, abatchofnoneortoomanyisnotsent)
{
	fakebus bus;
	// One more than fits in a batch, to test the limit itself.
	typra::dbuscall many[typra::maxbatch + 1] = {};
	for (auto& c : many)
		c = batch[0];
	// The count is checked before anything else happens: the null replies are not touched, and the
	// bus is not even connected to.
	EXPECT_EQ(typra::dbusexchange(bus, nullptr, "/r", many, 0, nullptr, 2000).fault,
		typra::busfault::protocol);
	EXPECT_EQ(typra::dbusexchange(bus, nullptr, "/r", many, typra::maxbatch + 1, nullptr, 2000)
			  .fault,
		typra::busfault::protocol);
	EXPECT_TRUE(bus.connected.empty());
}

// A database as dconf-service wrote it for org.mate.peripherals-keyboard's
// delay 500, rate 30 (both int32) and repeat true.
const char* const matedb =
	"4756617269616e740000000000000000180000001c01000000000028090000000000000000000000"
	"030000000300000003000000030000000400000006000000070000004b50900b030000001c010000"
	"04004c002001000024010000a420f0cf060000002401000004007600280100002e0100008ae39a40"
	"080000002e01000008004c00380100003c010000d4b50200ffffffff3c01000001004c0040010000"
	"44010000b8a6623802000000440100000c004c0050010000540100001917c18c0600000054010000"
	"06007600600100006301000078f541bd040000006301000009004c006c0100007801000087edf8cc"
	"060000007801000005007600800100008601000081d12019000000008601000005004c008c010000"
	"900100006f72672f08000000726174651e00000000696465736b746f702f0000040000002f000000"
	"000000007065726970686572616c732f060000007265706561740000000000000100626b6579626f"
	"6172642f07000000010000000500000064656c6179000000f401000000696d6174652f0002000000";

// MATE's keys are int32: read as 'i', never as 'u'.
TEST(mate, readsitssignedkeysback)
{
	const std::vector<uint8_t> db = hex(matedb);
	const std::string k = "/org/mate/desktop/peripherals/keyboard/";
	// The number looks the same in 32 bits, signed or not, so asking for delay as 'u' has to fail
	// on the stored type and not on the value.
	struct {
		const char* key;
		char type;
		bool found;
		uint32_t value;
	} const cases[] = {
		{"delay", 'i', true, 500},
		{"rate", 'i', true, 30},
		{"repeat", 'b', true, 1},
		{"delay", 'u', false, 0},
		{"rate", 'b', false, 0},
	};
	for (const auto& c : cases) {
		uint32_t value = 0;
		EXPECT_EQ(
			typra::dconfvalue(db.data(), db.size(), (k + c.key).c_str(), c.type, value),
			c.found)
			<< c.key << " " << c.type;
		EXPECT_EQ(value, c.value) << c.key;
	}
}

// The keys each dconf desktop gets for the fast and the slow preset.
TEST(dconfkeys, eachdesktopinitsownunits)
{
	// The units differ between the desktops. MATE takes repeats a second, 30 and 2, and Cinnamon
	// the milliseconds between them, where 1000 / 30 is 33 and 1000 / 2 is 500. Cinnamon's numbers
	// are unsigned, MATE's signed.
	struct {
		const typra::dconfschema* schema;
		uint16_t param;
		const char* want;
	} const cases[] = {
		{&typra::mateschema, 0x0100, "repeat b 1, delay i 500, rate i 30"},
		{&typra::mateschema, 0x011f, "repeat b 1, delay i 500, rate i 2"},
		{&typra::cinnamonschema, 0x0100, "repeat b 1, delay u 500, repeat-interval u 33"},
		{&typra::cinnamonschema, 0x011f, "repeat b 1, delay u 500, repeat-interval u 500"},
	};
	for (const auto& c : cases) {
		// Room for the most keys a schema may have; n says how many were filled.
		typra::dconfkey keys[typra::maxdconfkeys];
		const size_t n = typra::dconfkeys(*c.schema, typra::decode(c.param), keys);
		std::string got;
		for (size_t i = 0; i < n; ++i)
			got += std::string(i ? ", " : "") + keys[i].name + " " + keys[i].type +
			       " " + std::to_string(keys[i].number);
		EXPECT_EQ(got, c.want) << c.schema->desktop;
	}
}

// XFCE: three SetProperty calls, then three GetProperty calls whose replies
// must hold what was set.
struct xfconfcase {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	int connecterror;
	std::vector<std::string> replies;
	bool ok;
	// Compared when ok is false.
	const char* detail;
};

void PrintTo(const xfconfcase& c, std::ostream* os)
{
	*os << c.name;
}

// Replies to the three sets (2-4), and the gets (5-7) holding these.
std::string xfconfanswers(
	const std::string& repeat, const std::string& delay, const std::string& rate)
{
	// Serial 1 answers Hello. The answers are joined into one string, so those to the gets can
	// arrive while typra still waits for the sets, and it must not lose them.
	return frombus(typra::dbusmethodreturn, 1) + frombus(typra::dbusmethodreturn, 2) +
	       frombus(typra::dbusmethodreturn, 3) + frombus(typra::dbusmethodreturn, 4) +
	       frombus(typra::dbusmethodreturn, 5, nullptr, "v", repeat) +
	       frombus(typra::dbusmethodreturn, 6, nullptr, "v", delay) +
	       frombus(typra::dbusmethodreturn, 7, nullptr, "v", rate);
}

std::string variantstring(const char* s)
{
	// For a setting that comes back as text: "500" must not pass for the number 500.
	uint8_t body[64];
	typra::dbuswriter b(body, sizeof body);
	b.signature("s");
	b.string(s);
	return std::string(reinterpret_cast<const char*>(body), b.used());
}

// A bool of true. It has to be defined before the table, which copies it while static objects are
// being set up.
const std::string on = variantint(1, "b");
// The sets may succeed and the write still fail, because the answers to the gets decide: a Rate of
// 20 where 30 was set is named with both numbers. A wrong type is reported by its letter, before
// the value is looked at. In nulinsignature the string is cut after \x02, as a b directly behind
// it would be read as another hex digit.
const xfconfcase xfconfcases[] = {
	{"holdsit", 0, {authok, xfconfanswers(on, variantint(500), variantint(30))}, true, ""},
	{"holdsanotherrate", 0, {authok, xfconfanswers(on, variantint(500), variantint(20))}, false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat/Rate=20, not "
		"30"},
	{"repeatoff", 0,
		{authok, xfconfanswers(variantint(0, "b"), variantint(500), variantint(30))}, false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat=0, not 1"},
	{"delayastext", 0, {authok, xfconfanswers(on, variantstring("500"), variantint(30))}, false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat/Delay as s, "
		"not "
		"500"},
	// A signature of two bytes, "b" and a NUL, is not the signature "b".
	{"nulinsignature", 0,
		{authok, xfconfanswers(std::string("\x02"
						   "b\0\0\x01\0\0\0",
					       8),
				 variantint(500), variantint(30))},
		false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat as nothing "
		"typra "
		"reads, not 1"},
	{"delayunsigned", 0, {authok, xfconfanswers(on, variantint(500, "u"), variantint(30))},
		false,
		"xfconfd took it, but its channel keyboards holds /Default/KeyRepeat/Delay as u, "
		"not "
		"500"},
	{"locked", 0,
		{authok, frombus(typra::dbusmethodreturn, 2) +
				 frombus(typra::dbuserror, 3,
					 "org.xfce.Xfconf.Error.PermissionDenied",
					 "Permission denied for modifying property "
					 "\"/Default/KeyRepeat/Delay\" on channel \"keyboards\"")},
		false,
		"org.xfce.Xfconf.Error.PermissionDenied: Permission denied for modifying property "
		"\"/Default/KeyRepeat/Delay\" on channel \"keyboards\""},
	{"noxfconfd", 0,
		{authok,
			frombus(typra::dbuserror, 2, "org.freedesktop.DBus.Error.ServiceUnknown",
				"The name org.xfce.Xfconf was not provided by any .service files")},
		false,
		"org.freedesktop.DBus.Error.ServiceUnknown: The name org.xfce.Xfconf was not "
		"provided "
		"by any .service files; install xfconf (Debian: xfconf)"},
	{"nobus", ENOENT, {}, false,
		"no session bus at /r/bus: No such file or directory; run typra inside the XFCE "
		"session"},
};

class xfconftest : public testing::TestWithParam<xfconfcase> {};

TEST_P(xfconftest, setsthenreadsbackthesame)
{
	const xfconfcase& c = GetParam();
	fakebus bus;
	bus.connecterror = c.connecterror;
	bus.replies = c.replies;
	char detail[256] = "untouched";
	// The preset 0x0100 is the fast one: repeat on, a delay of 500 and a rate of 30, the values
	// the rows answer with.
	EXPECT_EQ(typra::xfconfwrite(
			  bus, nullptr, "/r", 2000, typra::decode(0x0100), detail, sizeof detail),
		c.ok);
	if (!c.ok) {
		EXPECT_STREQ(detail, c.detail);
	}
	// Without a connection nothing was sent, so there are no sets to look for.
	if (c.connecterror)
		return;
	// The sets as xfconf-query makes them: a bool and two int32s.
	struct {
		const char* property;
		const char* type;
		uint32_t value;
	} const sets[] = {{"/Default/KeyRepeat", "b", 1}, {"/Default/KeyRepeat/Delay", "i", 500},
		{"/Default/KeyRepeat/Rate", "i", 30}};
	// Each expected call is built by hand and searched for as raw bytes, with serials 2, 3 and 4.
	// The cases that end in an error pass through here too, so the three sets have to be sent
	// before an answer is judged.
	for (uint32_t i = 0; i < 3; ++i) {
		uint8_t body[128];
		typra::dbuswriter w(body, sizeof body);
		w.string("keyboards");
		w.string(sets[i].property);
		// The signature followed by the 32-bit value forms the v of "ssv"; a bool has that width
		// as well.
		w.signature(sets[i].type);
		w.u32(sets[i].value);
		const typra::dbuscall set = {typra::dbusmethodcall, "org.xfce.Xfconf",
			"/org/xfce/Xfconf", "org.xfce.Xfconf", "SetProperty", "ssv", body,
			w.used()};
		uint8_t msg[256];
		const size_t n = typra::dbusmessage(set, 2 + i, msg, sizeof msg);
		EXPECT_NE(bus.sent.find(std::string(reinterpret_cast<char*>(msg), n)),
			std::string::npos)
			<< sets[i].property;
	}
}

INSTANTIATE_TEST_SUITE_P(table, xfconftest, testing::ValuesIn(xfconfcases),
	[](const testing::TestParamInfo<xfconfcase>& info) { return info.param.name; });

// Real children: fixed argv, PATH searched, a deadline that kills.
struct ending {
	std::vector<const char*> argv;
	// Short for the sleeping child alone, to make the deadline strike; the others finish long
	// before theirs.
	int timeoutms;
	// Empty for a child that exited with 0.
	const char* detail;
};

const ending endingcases[] = {
	{{"true"}, 2000, ""},
	{{"false"}, 2000, "false: exited with status 1"},
	{{"sh", "-c", "kill -9 $$"}, 2000, "sh: killed by signal 9"},
	{{"sleep", "5"}, 50, "sleep: still running after 50 ms, killed"},
	{{"typra-no-such-program"}, 2000, "typra-no-such-program: not installed"},
};

class endingtest : public testing::TestWithParam<ending> {};

TEST_P(endingtest, reportshowthechildended)
{
	const ending& c = GetParam();
	// A copy, since the row is const and the list still needs the null pointer that ends an argv.
	std::vector<const char*> argv = c.argv;
	argv.push_back(nullptr);
	const typra::spawned what = typra::run(argv.data(), c.timeoutms);
	char detail[128];
	typra::describe(argv[0], what, detail, sizeof detail);
	EXPECT_STREQ(detail, c.detail);
}

INSTANTIATE_TEST_SUITE_P(table, endingtest, testing::ValuesIn(endingcases));

// PATH as a user may have it: a directory that isn't there or can't be
// searched holds nothing; a file that can't be run is named as such.
TEST(spawn, pathsearchnamesonlywhatisthere)
{
	char dir[] = "/tmp/typra-pathXXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string base = dir;
	const std::string closed = base + "/closed";
	const std::string plain = base + "/plain";
	ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(plain.c_str(), 0755), 0);
	const std::string script = plain + "/typra-not-runnable";
	// Mode 0644 has no execute bit, so the file is found on PATH but can't be run, root or not.
	const int fd = open(script.c_str(), O_WRONLY | O_CREAT, 0644);
	ASSERT_GE(fd, 0);
	close(fd);
	// The current directory's copy fails, the one on PATH doesn't.
	const std::string here = base + "/here";
	ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
	// A failed ASSERT leaves just this lambda and not the test, as it returns from the function it
	// stands in.
	const auto program = [](const std::string& path, int status) {
		// The stream is a temporary, so the file is closed at the end of this statement. Were it
		// still open for writing, running the script could fail with a busy text file.
		std::ofstream(path) << "#!/bin/sh\nexit " << status << "\n";
		ASSERT_EQ(chmod(path.c_str(), 0755), 0);
	};
	// The two copies differ in their exit status, so the message tells which one ran: 5 for the
	// current directory, 0 for PATH.
	program(here + "/typra-in-cwd", 5);
	program(plain + "/typra-in-cwd", 0);
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	// A shell would take an empty PATH entry for the current directory. Standing in here makes
	// such a search visible, because it would run the copy that exits with 5.
	ASSERT_EQ(chdir(here.c_str()), 0);
	const char* const saved = getenv("PATH");
	// Copied before the loop, since setenv may invalidate what getenv returned.
	const std::string oldpath = saved ? saved : "";
	struct {
		std::string path;
		const char* program;
		const char* detail;
	} const cases[] = {
		{base + "/missing:" + closed, "typra-no-such-program",
			"typra-no-such-program: not installed"},
		{closed + ":" + plain, "typra-not-runnable",
			"typra-not-runnable: Permission denied"},
		// An empty entry, or PATH set but empty, is no directory.
		{"", "typra-in-cwd", "typra-in-cwd: not installed"},
		{base + "/missing::", "typra-in-cwd", "typra-in-cwd: not installed"},
		{":" + plain, "typra-in-cwd", ""},
		{plain + ":", "typra-in-cwd", ""},
	};
	// Root searches every directory: only a user meets a closed one.
	if (geteuid() != 0) {
		// Done after the directories are set up. A closed directory gives "not installed" when
		// nothing else matches, and must not hide the script in plain that comes after it.
		ASSERT_EQ(chmod(closed.c_str(), 0), 0);
	}
	for (const auto& c : cases) {
		// Set in the test's own environment, where run() looks for it.
		setenv("PATH", c.path.c_str(), 1);
		const char* argv[] = {c.program, nullptr};
		const typra::spawned what = typra::run(argv, 2000);
		char detail[128];
		typra::describe(c.program, what, detail, sizeof detail);
		EXPECT_STREQ(detail, c.detail) << c.path;
	}
	setenv("PATH", oldpath.c_str(), 1);
	// Back to the old directory before the cleanup, which removes the one the test stood in.
	ASSERT_EQ(chdir(cwd), 0);
	chmod(closed.c_str(), 0700);
	// Files before their directories, and the base directory last, or rmdir would fail.
	unlink((here + "/typra-in-cwd").c_str());
	unlink((plain + "/typra-in-cwd").c_str());
	rmdir(here.c_str());
	unlink(script.c_str());
	rmdir(plain.c_str());
	rmdir(closed.c_str());
	rmdir(dir);
}

TEST(spawn, thechildgetsnoignoredsigpipeandnoterminal)
{
	// An ignored signal stays ignored across exec, while a handler doesn't. Without a reset in the
	// child, the shell would start with SIGPIPE ignored.
	const auto previous = std::signal(SIGPIPE, SIG_IGN);
	// Exits 0 only when SIGPIPE is at its default and stdin is /dev/null.
	const char* const argv[] = {"sh", "-c",
		"grep -q '^SigIgn:.*[13579bdf]...$' /proc/self/status && exit 1;"
		" [ \"$(readlink /proc/self/fd/0)\" = /dev/null ]",
		nullptr};
	const typra::spawned what = typra::run(argv, 2000);
	// Restored before the check, so the rest of the run has its old handling either way.
	std::signal(SIGPIPE, previous);
	EXPECT_TRUE(WIFEXITED(what.status) && WEXITSTATUS(what.status) == 0) << what.status;
}

// A signal during a held change waits for its end, then ends typra as it
// asks, what was written to standard output out first.
TEST(heldsignals, asignalwaitsfortheendthenendstypra)
{
	// The block runs in a child process, since it is meant to die. The signal raised under the
	// hold stays pending while both texts are written, then ends the process as the hold goes out
	// of scope. The pattern is anchored at both ends and sees standard error alone, so "after the
	// hold" appearing there would fail it.
	EXPECT_EXIT(
		{
			std::signal(SIGTERM, SIG_DFL);
			{
				const typra::heldsignals hold;
				raise(SIGTERM);
				std::fputs("after the signal, ", stderr);
				std::fputs("written", stdout);
			}
			std::fputs("after the hold", stderr);
			std::exit(0);
		},
		testing::KilledBySignal(SIGTERM), "^after the signal, $");
}

TEST(heldsignals, nosignalnothingchanges)
{
	// The inner braces end the hold before the mask is read. Asking with a null set changes
	// nothing and just returns the mask, in which SIGINT and SIGHUP must be free again.
	EXPECT_EXIT(
		{
			{
				const typra::heldsignals hold;
			}
			sigset_t mask;
			sigprocmask(SIG_BLOCK, nullptr, &mask);
			std::exit(sigismember(&mask, SIGINT) || sigismember(&mask, SIGHUP) ? 1 : 0);
		},
		testing::ExitedWithCode(0), "");
}

// One the caller held already stays held and pending, as it was.
TEST(heldsignals, onethecallerheldstaysheld)
{
	// SIGHUP is blocked before the hold begins, so its end must neither unblock it nor use up the
	// pending one. Were it let through, the child would die by the signal instead of exiting with
	// 0; were it swallowed, the exit status would be 1.
	EXPECT_EXIT(
		{
			sigset_t hup;
			sigemptyset(&hup);
			sigaddset(&hup, SIGHUP);
			sigprocmask(SIG_BLOCK, &hup, nullptr);
			{
				const typra::heldsignals hold;
				raise(SIGHUP);
			}
			sigset_t pending;
			sigpending(&pending);
			std::exit(sigismember(&pending, SIGHUP) ? 0 : 1);
		},
		testing::ExitedWithCode(0), "");
}

}  // namespace
