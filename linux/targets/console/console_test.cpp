#include "linux/targets/console/console.h"
#include "linux/targets/console/consoleiofake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace {

const typra::repeat fast{500, 33};
const typra::standing user{false, false, false};

std::string describe(const typra::outcome& what, const typra::standing& where = user)
{
	char line[512];
	const size_t n = typra::describe(what, where, line, sizeof line);
	return std::string(line, n);
}

TEST(console, controllingterminalfirst)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, 0, {500, 33}};
	io.devices["/dev/tty0"] = {4, 0, {500, 33}};
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_TRUE(what.applied);
	EXPECT_EQ(io.calls, (std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3"}));
}

// Under a desktop only the controlling terminal is the console's.
TEST(console, onlythetty)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};
	io.devices["/dev/tty0"] = {4, 0, {500, 33}};
	const typra::outcome what = typra::applyrepeat(io, fast, false);
	EXPECT_FALSE(what.applied);
	EXPECT_EQ(io.calls, (std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3"}));
}

TEST(console, fallsbackinorderandclosesevery)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};  // a pseudo-terminal
	io.devices["/dev/tty0"] = {-EACCES, 0, {}};
	io.devices["/dev/console"] = {5, 0, {500, 33}};
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_TRUE(what.applied);
	EXPECT_EQ(io.calls,
		(std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3",
			"open /dev/tty0", "open /dev/console", "set 5 500/33", "close 5"}));
	EXPECT_TRUE(io.open_.empty());
}

// The kernel's reply decides: only the request itself means applied. An
// answered ioctl reaches every keyboard there is, so nothing more is tried.
struct reply {
	const char* name;
	typra::repeat got;
	bool applied;
	std::string detail;
};

void PrintTo(const reply& r, std::ostream* os)
{
	*os << r.name;
}

const reply replies[] = {
	{"request", {500, 33}, true, ""},
	{"nokeyboard", {0, 0}, false,
		"/dev/tty: no controlling terminal; /dev/tty0: no keyboard; "
		"connect a keyboard, then run typra again"},
	{"grabbed", {250, 33}, false,
		"/dev/tty: no controlling terminal; /dev/tty0: keyboard kept its setting "
		"(another program holds it); run typra again once that program lets go"},
	{"periodonly", {500, 40}, false,
		"/dev/tty: no controlling terminal; /dev/tty0: keyboard kept its setting "
		"(another program holds it); run typra again once that program lets go"},
};

class replytest : public testing::TestWithParam<reply> {};

TEST_P(replytest, appliedonlywhentherequestcomesback)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {-ENXIO, 0, {}};
	io.devices["/dev/tty0"] = {4, 0, GetParam().got};
	io.devices["/dev/console"] = {5, 0, fast};
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_EQ(what.applied, GetParam().applied);
	EXPECT_EQ(what.tried, 2);
	EXPECT_EQ(io.calls, (std::vector<std::string>{
				    "open /dev/tty", "open /dev/tty0", "set 4 500/33", "close 4"}));
	if (!what.applied) {
		EXPECT_EQ(describe(what), GetParam().detail);
	}
}

INSTANTIATE_TEST_SUITE_P(table, replytest, testing::ValuesIn(replies),
	[](const testing::TestParamInfo<reply>& info) { return info.param.name; });

// Denied everywhere: the remedy fits where the user stands and never
// advises what is already in effect.
struct place {
	const char* name;
	typra::standing where;
	std::string remedy;
};

void PrintTo(const place& p, std::ostream* os)
{
	*os << p.name;
}

const place places[] = {
	{"userpty", {false, false, false},
		"; run typra as root, or from a virtual console with the executable granted "
		"cap_sys_tty_config (setcap)"},
	{"uservt", {false, false, true},
		"; run typra as root, or grant the executable cap_sys_tty_config with setcap"},
	{"capablepty", {false, true, false},
		"; its cap_sys_tty_config works only from a virtual console: run typra on one, or "
		"as root"},
	{"capablevt", {false, true, true}, "; run typra as root"},
	{"rootwithoutcap", {true, false, false},
		"; root here lacks cap_sys_tty_config (a container?): run typra where root holds "
		"it"},
	{"rootwithoutcapvt", {true, false, true},
		"; root here lacks cap_sys_tty_config (a container?): run typra where root holds "
		"it"},
	{"rootcapable", {true, true, false}, ""},
	{"rootcapablevt", {true, true, true}, ""},
};

class remedytest : public testing::TestWithParam<place> {};

TEST_P(remedytest, fitswheretheuserstands)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};
	io.devices["/dev/tty0"] = {-EACCES, 0, {}};
	io.devices["/dev/console"] = {5, EPERM, {}};
	io.isroot = GetParam().where.root;
	io.hascap = GetParam().where.capable;
	char detail[256];
	EXPECT_FALSE(typra::applyconsole(
		io, typra::decode(0x0100), GetParam().where.vt, true, detail, sizeof detail));
	EXPECT_EQ(std::string(detail),
		"/dev/tty: not a virtual console; /dev/tty0: permission denied; "
		"/dev/console: permission denied" +
			GetParam().remedy);
}

INSTANTIATE_TEST_SUITE_P(table, remedytest, testing::ValuesIn(places),
	[](const testing::TestParamInfo<place>& info) { return info.param.name; });

// Nothing denied: no privilege can help, so none is advised.
TEST(console, nodevicesatall)
{
	fakeconsole io;
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	EXPECT_FALSE(what.applied);
	EXPECT_EQ(describe(what),
		"/dev/tty: not present; /dev/tty0: not present; /dev/console: not present");
}

TEST(console, otherfailuresinthesystemswords)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {-ENXIO, 0, {}};
	io.devices["/dev/tty0"] = {-ENXIO, 0, {}};
	io.devices["/dev/console"] = {-EIO, 0, {}};
	EXPECT_EQ(describe(typra::applyrepeat(io, fast, true)),
		"/dev/tty: no controlling terminal; /dev/tty0: No such device or address; "
		"/dev/console: Input/output error");
}

// A success costs no question about privileges; where no desktop was found,
// only the mode of the console in front.
TEST(console, appliedasksnothingmore)
{
	fakeconsole io;
	io.devices["/dev/tty"] = {3, 0, {}, true};
	io.tickns = 4000000;
	char detail[64] = "untouched";
	EXPECT_TRUE(
		typra::applyconsole(io, typra::decode(0x0100), true, true, detail, sizeof detail));
	EXPECT_EQ(io.calls,
		(std::vector<std::string>{"open /dev/tty", "set 3 484/28", "close 3", "mode?"}));
	EXPECT_STREQ(detail, "untouched");
}

// The console in front, the row -> what the line says beside the kernel's
// repeat set.
struct front {
	const char* name;
	int mode;
	int fails;       // frontmode's errno
	bool fallbacks;  // the console row, not the VT behind a desktop
	bool devicefails;
	const char* detail;
};

void PrintTo(const front& row, std::ostream* os)
{
	*os << row.name;
}

const front fronts[] = {
	{"text", 0, 0, true, false, ""},
	{"graphics", typra::graphicsmode, 0, true, false,
		"the graphical session on tty7 (that console is in graphics mode: its compositor "
		"or X server repeats keys itself; run typra in that session, without sudo)"},
	{"unknownmode", 3, 0, true, false, ""},
	{"frontunreadable", typra::graphicsmode, EACCES, true, false, ""},
	// Behind a desktop, that desktop's row tells of it.
	{"behindadesktop", typra::graphicsmode, 0, false, false, ""},
	// Not set: the failure alone.
	{"notset", typra::graphicsmode, 0, true, true,
		"/dev/tty: permission denied; /dev/tty0: not present; /dev/console: not present; "
		"run typra as root, or grant the executable cap_sys_tty_config with setcap"},
};

class fronttest : public testing::TestWithParam<front> {};

TEST_P(fronttest, agraphicalconsoleinfrontisnamed)
{
	const front& row = GetParam();
	fakeconsole io;
	io.devices["/dev/tty"] = {3, row.devicefails ? EPERM : 0, {}, true};
	io.front = "tty7";
	io.mode = row.mode;
	io.frontfails = row.fails;
	char detail[256] = "";
	EXPECT_EQ(typra::applyconsole(
			  io, typra::decode(0x0100), true, row.fallbacks, detail, sizeof detail),
		!row.devicefails);
	EXPECT_STREQ(detail, row.detail);
}

INSTANTIATE_TEST_SUITE_P(table, fronttest, testing::ValuesIn(fronts),
	[](const testing::TestParamInfo<front>& info) { return info.param.name; });

TEST(console, describecutstofit)
{
	fakeconsole io;
	const typra::outcome what = typra::applyrepeat(io, fast, true);
	char line[16];
	EXPECT_EQ(typra::describe(what, user, line, sizeof line), 15u);
	EXPECT_STREQ(line, "/dev/tty: not p");
}

// What is asked of the kernel for each preset, by tick: software repeat
// delivers a period of ceil(ms/tick) + 1 ticks below 63 ticks, and in
// buckets of 8 ticks above; the AT driver rounds every request here up to
// the preset's own table values (500/33, 500/500).
struct kernel {
	const char* name;
	long tickns;
	typra::repeat fast;
	typra::repeat slow;
};

void PrintTo(const kernel& k, std::ostream* os)
{
	*os << k.name;
}

const kernel kernels[] = {
	// 8 ticks: 32 ms, 31.25 a second; 128 ticks: 512 ms, 1.95 a second;
	// the first repeat 121 ticks and half a bucket on: 500 ms.
	{"hz250", 4000000, {484, 28}, {484, 500}},
	// 33 ms, 30.3; 504 ms, 1.98; 500 ms.
	{"hz1000", 1000000, {496, 32}, {496, 500}},
	// 10 ticks: 33.3 ms exactly; 152 ticks: 507 ms, 1.97.
	{"hz300", 3333333, {486, 30}, {486, 500}},
	// 3 ticks: 30 ms, 33.3 a second, nearer than 40 ms, 25; 49 ticks and
	// one: 500 ms.
	{"hz100", 10000000, {500, 20}, {500, 490}},
	{"unknowntick", 0, {500, 33}, {500, 500}},
	{"finerthanamillisecond", 250000, {500, 33}, {500, 500}},
};

class requesttest : public testing::TestWithParam<kernel> {};

TEST_P(requesttest, nearestthepresetwithintheattableentry)
{
	const typra::repeat f = typra::request(typra::decode(0x0100), GetParam().tickns);
	const typra::repeat s = typra::request(typra::decode(0x011F), GetParam().tickns);
	EXPECT_EQ(f.delay, GetParam().fast.delay);
	EXPECT_EQ(f.period, GetParam().fast.period);
	EXPECT_EQ(s.delay, GetParam().slow.delay);
	EXPECT_EQ(s.period, GetParam().slow.period);
}

// Every code's request stays within the code's own AT table entry, whatever
// the tick: the AT driver rounds it up to that entry and no other.
TEST_P(requesttest, requestkeepstheattableentry)
{
	const int periods[] = {33, 37, 42, 46, 50, 54, 58, 63, 67, 75, 83, 92, 100, 109, 116, 125,
		133, 149, 167, 182, 200, 217, 232, 250, 270, 303, 333, 370, 400, 435, 470, 500};
	const int delays[] = {250, 500, 750, 1000};
	const auto roundup = [](const int* table, int n, int ms) {
		int i = 0;
		while (i + 1 < n && table[i] < ms)
			++i;
		return table[i];
	};
	for (int delaycode = 0; delaycode < 4; ++delaycode) {
		for (int ratecode = 0; ratecode < 32; ++ratecode) {
			const typra::setting want =
				typra::decode(static_cast<uint16_t>(delaycode << 8 | ratecode));
			const typra::repeat r = typra::request(want, GetParam().tickns);
			EXPECT_EQ(roundup(periods, 32, r.period), periods[ratecode]) << ratecode;
			EXPECT_EQ(roundup(delays, 4, r.delay), delays[delaycode]) << delaycode;
			EXPECT_GT(r.period, 0);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(table, requesttest, testing::ValuesIn(kernels),
	[](const testing::TestParamInfo<kernel>& info) { return info.param.name; });

}  // namespace
