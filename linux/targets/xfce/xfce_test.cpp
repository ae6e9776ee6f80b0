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
struct xfconfcase {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	int connecterror;
	std::vector<std::string> replies;
	bool ok;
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
	return frombus(typra::dbusmethodreturn, 1) + frombus(typra::dbusmethodreturn, 2) +
	       frombus(typra::dbusmethodreturn, 3) + frombus(typra::dbusmethodreturn, 4) +
	       frombus(typra::dbusmethodreturn, 5, nullptr, "v", repeat) +
	       frombus(typra::dbusmethodreturn, 6, nullptr, "v", delay) +
	       frombus(typra::dbusmethodreturn, 7, nullptr, "v", rate);
}

std::string variantstring(const char* s)
{
	uint8_t body[64];
	typra::dbuswriter b(body, sizeof body);
	b.signature("s");
	b.string(s);
	return std::string(reinterpret_cast<const char*>(body), b.used());
}

const std::string on = variantint(1, "b");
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
	EXPECT_EQ(typra::xfconfwrite(
			  bus, nullptr, "/r", 2000, typra::decode(0x0100), detail, sizeof detail),
		c.ok);
	if (!c.ok) {
		EXPECT_STREQ(detail, c.detail);
	}
	if (c.connecterror)
		return;
	// The sets as xfconf-query makes them: a bool and two int32s.
	struct {
		const char* property;
		const char* type;
		uint32_t value;
	} const sets[] = {{"/Default/KeyRepeat", "b", 1}, {"/Default/KeyRepeat/Delay", "i", 500},
		{"/Default/KeyRepeat/Rate", "i", 30}};
	for (uint32_t i = 0; i < 3; ++i) {
		uint8_t body[128];
		typra::dbuswriter w(body, sizeof body);
		w.string("keyboards");
		w.string(sets[i].property);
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

// In another user's session xfconfd is not even asked.
}  // namespace
