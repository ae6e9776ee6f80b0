/*
 * Follows a Wayland session from its socket to the compositor's name, the target chosen for it and
 * the message about it. waylandsocket() builds the path, findcompositor() asks a fakepeer for the
 * listener's pid and then for that process's name, and choose() picks targets from the desktops
 * that finddesktops() derives. unknowncompositor() then words what was found or why nothing was.
 * The session tables are built by wayland() during static initialization, before a test runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "linux/session/compositor.h"
#include "linux/session/desktop.h"
#include "linux/target.h"
#include "linux/targets/wayland/wayland.h"
#include "tests/fakes/peerio.h"

namespace {

// XDG_RUNTIME_DIR, WAYLAND_DISPLAY -> the socket libwayland would use.
struct place {
	const char* runtimedir;
	const char* display;
	int error;
	const char* path;
};

// Has to stand before the table, which keeps its c_str(): objects of one source file are
// initialized in order, and the pointer stays good because the string is const and lives as long
// as the program.
const std::string longname(120, 'w');

const place waylandsocketcases[] = {
	{"/run/user/1000", "wayland-0", 0, "/run/user/1000/wayland-0"},
	{"/run/user/1000", "/tmp/w/wayland-1", 0, "/tmp/w/wayland-1"},
	{nullptr, "/tmp/w/wayland-1", 0, "/tmp/w/wayland-1"},
	{nullptr, "wayland-0", typra::noruntimedir, ""},
	{"/run/user/1000", longname.c_str(), ENAMETOOLONG, ""},
};

class waylandsockettest : public testing::TestWithParam<place> {};

TEST_P(waylandsockettest, underruntimedirunlessabsolute)
{
	const place& row = GetParam();
	// The 120 characters of longname don't fit in 108 bytes even without a directory, so that row
	// expects ENAMETOOLONG.
	char path[108] = "";
	EXPECT_EQ(typra::waylandsocket(row.runtimedir, row.display, path, sizeof path), row.error)
		<< row.display;
	// Failing rows hold an empty path just to fill the field; what the buffer contains after an
	// error is not checked.
	if (row.error == 0) {
		EXPECT_STREQ(path, row.path);
	}
}

INSTANTIATE_TEST_SUITE_P(table, waylandsockettest, testing::ValuesIn(waylandsocketcases));

TEST(findcompositor, thelistenersnamethroughitspid)
{
	fakepeer io;
	io.pid = 4242;
	char name[16] = "";
	EXPECT_EQ(typra::findcompositor(io, "/run/user/7", "wayland-0", name, sizeof name), 0);
	EXPECT_STREQ(name, "kwin_wayland");
	// The order matters: the pid from the socket's peer, 4242, is what the name is then looked up
	// by.
	EXPECT_EQ(io.calls, (std::vector<std::string>{"peer /run/user/7/wayland-0", "comm 4242"}));
}

// What the system said -> what findcompositor returns, and what it asked.
struct lookup {
	// A negative value is an errno from the peer lookup, 0 is a listener whose pid can't be seen,
	// and a positive one leads on to the name lookup.
	int pid;
	int commerror;
	int error;
	// 1 when the peer lookup already settled it, 2 when the name was asked for as well.
	size_t calls;
};

const lookup findcompositorcases[] = {
	{-ECONNREFUSED, 0, ECONNREFUSED, 1}, {-ENOENT, 0, ENOENT, 1},
	{0, 0, typra::nopid, 1},  // another pid namespace
	{99, ENOENT, ENOENT, 2},  // gone meanwhile
};

class findcompositortest : public testing::TestWithParam<lookup> {};

TEST_P(findcompositortest, failuressaywhy)
{
	const lookup& row = GetParam();
	fakepeer io;
	io.pid = row.pid;
	io.commerror = row.commerror;
	char name[16] = "";
	EXPECT_EQ(typra::findcompositor(io, "/r", "w", name, sizeof name), row.error) << row.pid;
	EXPECT_EQ(io.calls.size(), row.calls) << row.pid;
}

INSTANTIATE_TEST_SUITE_P(table, findcompositortest, testing::ValuesIn(findcompositorcases));

TEST(findcompositor, noruntimedirasksnothing)
{
	fakepeer io;
	char name[16];
	EXPECT_EQ(typra::findcompositor(io, nullptr, "w", name, sizeof name), typra::noruntimedir);
	EXPECT_TRUE(io.calls.empty());
}

// The desktops are worked out last because finddesktops() reads the fields set before it. A field
// added here has to be set above that call, or the rows below test a session that typra would not
// see.
typra::session wayland(
	const char* compositor, const char* desktop = nullptr, const char* swaysock = nullptr)
{
	typra::session s{};
	s.waylanddisplay = "wayland-1";
	s.compositor = compositor;
	s.currentdesktop = desktop;
	s.swaysock = swaysock;
	s.desktops = typra::finddesktops(s);
	return s;
}

// Under Wayland: which sessions the unknown-compositor row takes, leaving the
// rest to the desktops' own rows.
struct claim {
	const char* name;
	typra::session s;
	bool unknown;
};

// Whether choose() takes t for s from the whole table.
bool chosen(const typra::session& s, const typra::target& t)
{
	// Sized for the most rows choose() may fill. The search stops at the n it returned, since the
	// entries after that are uninitialized, and compares addresses, so t has to be the very object
	// in typra::targets.
	const typra::target* rows[typra::maxtargets];
	const int n = typra::choose(s, typra::targets, typra::ntargets, rows);
	return std::find(rows, rows + n, &t) != rows + n;
}

// The compositor outranks the inherited variable. In gnomeinsidesway the server is sway, so GNOME
// doesn't count, and without a socket sway doesn't either: no desktop is left and the unknown row
// takes the session.
const claim waylandtargetcases[] = {
	{"weston", wayland("weston"), true},
	{"unfound", wayland(nullptr), true},
	{"sway", wayland("sway", nullptr, "/s"), false},
	{"swaynosock", wayland("sway"), true},
	{"swaysockunderweston", wayland("weston", nullptr, "/s"), true},
	{"gnome", wayland("gnome-shell", "ubuntu:GNOME"), false},
	{"gnomeunfound", wayland(nullptr, "GNOME"), false},
	{"mutter", wayland("mutter", "GNOME"), false},
	{"gnomeinsidesway", wayland("sway", "GNOME"), true},
	{"kde", wayland("kwin_wayland", "KDE"), false},
	{"kdeinsideweston", wayland("weston", "KDE"), true},
	{"phosh", wayland("phoc", "Phosh:GNOME"), false},
	{"gnomelowercase", wayland("mutter", "gnome"), false},
	{"offwayland", typra::session{}, false},
};

class waylandtargettest : public testing::TestWithParam<claim> {};

TEST_P(waylandtargettest, presentonlywhennoknowndesktopservesit)
{
	const claim& row = GetParam();
	EXPECT_EQ(chosen(row.s, typra::waylandtarget), row.unknown) << row.name;
}

INSTANTIATE_TEST_SUITE_P(table, waylandtargettest, testing::ValuesIn(waylandtargetcases),
	[](const testing::TestParamInfo<claim>& info) { return std::string(info.param.name); });

struct said {
	const char* name;
	typra::session s;
	// 0 when the compositor has a name; otherwise the reason for its absence, either an errno or
	// one of typra's own codes, which is worded in parentheses.
	int error;
	const char* detail;
};

const said unknowncompositorcases[] = {
	{"named", wayland("hyprland"), 0,
		"the compositor is hyprland; typra can't set its repeat: use its own "
		"settings"},
	{"weston", wayland("weston"), 0,
		"the compositor is weston; it reads [keyboard] repeat-rate and "
		"repeat-delay from weston.ini only when it starts"},
	{"cage", wayland("cage"), 0, "the compositor is cage; it has no repeat setting"},
	{"swaynosock", wayland("sway"), 0,
		"the compositor is sway but SWAYSOCK is not set; run typra in sway's "
		"session"},
	{"refused", wayland(nullptr), ECONNREFUSED,
		"can't tell which compositor serves WAYLAND_DISPLAY wayland-1 (Connection "
		"refused); typra can't set its repeat"},
	{"hidden", wayland(nullptr), typra::nopid,
		"can't tell which compositor serves WAYLAND_DISPLAY wayland-1 (its process "
		"is "
		"not visible from here); typra can't set its repeat"},
	{"noruntime", wayland(nullptr), typra::noruntimedir,
		"can't tell which compositor serves WAYLAND_DISPLAY wayland-1 "
		"(XDG_RUNTIME_DIR "
		"is not set); typra can't set its repeat"},
};

class unknowncompositortest : public testing::TestWithParam<said> {};

TEST_P(unknowncompositortest, sayswhichcompositoritfound)
{
	const said& row = GetParam();
	char detail[256];
	const size_t n = typra::unknowncompositor(row.s, row.error, detail, sizeof detail);
	EXPECT_STREQ(detail, row.detail) << row.name;
	// The returned length leaves out the terminating NUL.
	EXPECT_EQ(n, std::strlen(detail)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(table, unknowncompositortest, testing::ValuesIn(unknowncompositorcases),
	[](const testing::TestParamInfo<said>& info) { return std::string(info.param.name); });

TEST(unknowncompositor, cuttofit)
{
	// Eight bytes hold seven characters and the NUL, so the message ends after "the com".
	char small[8];
	typra::unknowncompositor(wayland("weston"), 0, small, sizeof small);
	EXPECT_STREQ(small, "the com");
}

}  // namespace
