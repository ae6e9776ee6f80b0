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

TEST(console, controlling_terminal_first)
{
	fake_console io;
	io.devices["/dev/tty"] = {3, 0, {500, 33}};
	io.devices["/dev/tty0"] = {4, 0, {500, 33}};
	const typra::outcome what = typra::apply_repeat(io, fast, true);
	EXPECT_TRUE(what.applied);
	EXPECT_EQ(io.calls, (std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3"}));
}

// Under a desktop only the controlling terminal is the console's.
TEST(console, only_the_tty)
{
	fake_console io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};
	io.devices["/dev/tty0"] = {4, 0, {500, 33}};
	const typra::outcome what = typra::apply_repeat(io, fast, false);
	EXPECT_FALSE(what.applied);
	EXPECT_EQ(io.calls, (std::vector<std::string>{"open /dev/tty", "set 3 500/33", "close 3"}));
}

TEST(console, falls_back_in_order_and_closes_every)
{
	fake_console io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};  // a pseudo-terminal
	io.devices["/dev/tty0"] = {-EACCES, 0, {}};
	io.devices["/dev/console"] = {5, 0, {500, 33}};
	const typra::outcome what = typra::apply_repeat(io, fast, true);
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
	{"no_keyboard", {0, 0}, false,
		"/dev/tty: no controlling terminal; /dev/tty0: no keyboard; "
		"connect a keyboard, then run typra again"},
	{"grabbed", {250, 33}, false,
		"/dev/tty: no controlling terminal; /dev/tty0: keyboard kept its setting "
		"(another program holds it); run typra again once that program lets go"},
	{"period_only", {500, 40}, false,
		"/dev/tty: no controlling terminal; /dev/tty0: keyboard kept its setting "
		"(another program holds it); run typra again once that program lets go"},
};

class reply_test : public testing::TestWithParam<reply> {};

TEST_P(reply_test, applied_only_when_the_request_comes_back)
{
	fake_console io;
	io.devices["/dev/tty"] = {-ENXIO, 0, {}};
	io.devices["/dev/tty0"] = {4, 0, GetParam().got};
	io.devices["/dev/console"] = {5, 0, fast};
	const typra::outcome what = typra::apply_repeat(io, fast, true);
	EXPECT_EQ(what.applied, GetParam().applied);
	EXPECT_EQ(what.tried, 2);
	EXPECT_EQ(io.calls, (std::vector<std::string>{
				    "open /dev/tty", "open /dev/tty0", "set 4 500/33", "close 4"}));
	if (!what.applied) {
		EXPECT_EQ(describe(what), GetParam().detail);
	}
}

INSTANTIATE_TEST_SUITE_P(table, reply_test, testing::ValuesIn(replies),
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
	{"user_pty", {false, false, false},
		"; run typra as root, or from a virtual console with the executable granted "
		"cap_sys_tty_config (setcap)"},
	{"user_vt", {false, false, true},
		"; run typra as root, or grant the executable cap_sys_tty_config with setcap"},
	{"capable_pty", {false, true, false},
		"; its cap_sys_tty_config works only from a virtual console: run typra on one, or "
		"as root"},
	{"capable_vt", {false, true, true}, "; run typra as root"},
	{"root_without_cap", {true, false, false},
		"; root here lacks cap_sys_tty_config (a container?): run typra where root holds "
		"it"},
	{"root_without_cap_vt", {true, false, true},
		"; root here lacks cap_sys_tty_config (a container?): run typra where root holds "
		"it"},
	{"root_capable", {true, true, false}, ""},
	{"root_capable_vt", {true, true, true}, ""},
};

class remedy_test : public testing::TestWithParam<place> {};

TEST_P(remedy_test, fits_where_the_user_stands)
{
	fake_console io;
	io.devices["/dev/tty"] = {3, ENOTTY, {}};
	io.devices["/dev/tty0"] = {-EACCES, 0, {}};
	io.devices["/dev/console"] = {5, EPERM, {}};
	io.is_root = GetParam().where.root;
	io.has_cap = GetParam().where.capable;
	char detail[256];
	EXPECT_FALSE(typra::apply_console(
		io, typra::decode(0x0100), GetParam().where.vt, true, detail, sizeof detail));
	EXPECT_EQ(std::string(detail),
		"/dev/tty: not a virtual console; /dev/tty0: permission denied; "
		"/dev/console: permission denied" +
			GetParam().remedy);
}

INSTANTIATE_TEST_SUITE_P(table, remedy_test, testing::ValuesIn(places),
	[](const testing::TestParamInfo<place>& info) { return info.param.name; });

// Nothing denied: no privilege can help, so none is advised.
TEST(console, no_devices_at_all)
{
	fake_console io;
	const typra::outcome what = typra::apply_repeat(io, fast, true);
	EXPECT_FALSE(what.applied);
	EXPECT_EQ(describe(what),
		"/dev/tty: not present; /dev/tty0: not present; /dev/console: not present");
}

TEST(console, other_failures_in_the_systems_words)
{
	fake_console io;
	io.devices["/dev/tty"] = {-ENXIO, 0, {}};
	io.devices["/dev/tty0"] = {-ENXIO, 0, {}};
	io.devices["/dev/console"] = {-EIO, 0, {}};
	EXPECT_EQ(describe(typra::apply_repeat(io, fast, true)),
		"/dev/tty: no controlling terminal; /dev/tty0: No such device or address; "
		"/dev/console: Input/output error");
}

// A success costs no question about privileges; where no desktop was found,
// only the mode of the console in front.
TEST(console, applied_asks_nothing_more)
{
	fake_console io;
	io.devices["/dev/tty"] = {3, 0, {}, true};
	io.tick_ns = 4000000;
	char detail[64] = "untouched";
	EXPECT_TRUE(
		typra::apply_console(io, typra::decode(0x0100), true, true, detail, sizeof detail));
	EXPECT_EQ(io.calls,
		(std::vector<std::string>{"open /dev/tty", "set 3 484/28", "close 3", "mode?"}));
	EXPECT_STREQ(detail, "untouched");
}

// The console in front, the target -> what the line says beside the kernel's
// repeat set.
struct front {
	const char* name;
	int mode;
	int fails;       // front_mode's errno
	bool fallbacks;  // the console target, not the VT behind a desktop
	bool device_fails;
	const char* detail;
};

void PrintTo(const front& row, std::ostream* os)
{
	*os << row.name;
}

const front fronts[] = {
	{"text", 0, 0, true, false, ""},
	{"graphics", typra::graphics_mode, 0, true, false,
		"the graphical session on tty7 (that console is in graphics mode: its compositor "
		"or X server repeats keys itself; run typra in that session, without sudo)"},
	{"unknown_mode", 3, 0, true, false, ""},
	{"front_unreadable", typra::graphics_mode, EACCES, true, false, ""},
	// Behind a desktop, that desktop's target tells of it.
	{"behind_a_desktop", typra::graphics_mode, 0, false, false, ""},
	// Not set: the failure alone.
	{"not_set", typra::graphics_mode, 0, true, true,
		"/dev/tty: permission denied; /dev/tty0: not present; /dev/console: not present; "
		"run typra as root, or grant the executable cap_sys_tty_config with setcap"},
};

class front_test : public testing::TestWithParam<front> {};

TEST_P(front_test, a_graphical_console_in_front_is_named)
{
	const front& row = GetParam();
	fake_console io;
	io.devices["/dev/tty"] = {3, row.device_fails ? EPERM : 0, {}, true};
	io.front = "tty7";
	io.mode = row.mode;
	io.front_fails = row.fails;
	char detail[256] = "";
	EXPECT_EQ(typra::apply_console(
			  io, typra::decode(0x0100), true, row.fallbacks, detail, sizeof detail),
		!row.device_fails);
	EXPECT_STREQ(detail, row.detail);
}

INSTANTIATE_TEST_SUITE_P(table, front_test, testing::ValuesIn(fronts),
	[](const testing::TestParamInfo<front>& info) { return info.param.name; });

TEST(console, describe_cuts_to_fit)
{
	fake_console io;
	const typra::outcome what = typra::apply_repeat(io, fast, true);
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
	long tick_ns;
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
	{"unknown_tick", 0, {500, 33}, {500, 500}},
	{"finer_than_a_millisecond", 250000, {500, 33}, {500, 500}},
};

class request_test : public testing::TestWithParam<kernel> {};

TEST_P(request_test, nearest_the_preset_within_the_at_table_entry)
{
	const typra::repeat f = typra::request(typra::decode(0x0100), GetParam().tick_ns);
	const typra::repeat s = typra::request(typra::decode(0x011F), GetParam().tick_ns);
	EXPECT_EQ(f.delay, GetParam().fast.delay);
	EXPECT_EQ(f.period, GetParam().fast.period);
	EXPECT_EQ(s.delay, GetParam().slow.delay);
	EXPECT_EQ(s.period, GetParam().slow.period);
}

// Every code's request stays within the code's own AT table entry, whatever
// the tick: the AT driver rounds it up to that entry and no other.
TEST_P(request_test, request_keeps_the_at_table_entry)
{
	const int periods[] = {33, 37, 42, 46, 50, 54, 58, 63, 67, 75, 83, 92, 100, 109, 116, 125,
		133, 149, 167, 182, 200, 217, 232, 250, 270, 303, 333, 370, 400, 435, 470, 500};
	const int delays[] = {250, 500, 750, 1000};
	const auto round_up = [](const int* table, int n, int ms) {
		int i = 0;
		while (i + 1 < n && table[i] < ms)
			++i;
		return table[i];
	};
	for (int delay_code = 0; delay_code < 4; ++delay_code) {
		for (int rate_code = 0; rate_code < 32; ++rate_code) {
			const typra::setting want =
				typra::decode(static_cast<uint16_t>(delay_code << 8 | rate_code));
			const typra::repeat r = typra::request(want, GetParam().tick_ns);
			EXPECT_EQ(round_up(periods, 32, r.period), periods[rate_code]) << rate_code;
			EXPECT_EQ(round_up(delays, 4, r.delay), delays[delay_code]) << delay_code;
			EXPECT_GT(r.period, 0);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(table, request_test, testing::ValuesIn(kernels),
	[](const testing::TestParamInfo<kernel>& info) { return info.param.name; });

}  // namespace
