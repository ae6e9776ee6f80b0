/*
 * Checks two things about the Wayland fallback: which sessions it is chosen for, and what it says
 * about the compositor. Both tables build their sessions with wayland(), so desktops are found
 * from the same fields throughout. The first table goes through choose() with the whole target
 * table, the second calls unknown_compositor directly, and a last test covers a buffer too small
 * for the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "linux/session/compositor.h"
#include "linux/session/desktop.h"
#include "linux/target.h"
#include "linux/targets/wayland/wayland.h"
#include "tests/fakes/desktops.h"

namespace {

// Builds a session on wayland-1. The session keeps the pointers it is given, so arguments must
// outlive the tables; the string literals used here do.
typra::session wayland(
	const char* compositor, const char* desktop = nullptr, const char* sway_sock = nullptr)
{
	typra::session s{};
	s.wayland_display = "wayland-1";
	s.compositor = compositor;
	s.current_desktop = desktop;
	s.sway_sock = sway_sock;
	known().into(s);
	// Comes after the fields above are set, because the search is given the session itself.
	s.desktops = typra::find_desktops(s);
	return s;
}

// Under Wayland: which sessions the unknown-compositor target takes, leaving
// the rest to the desktops' own targets.
struct claim {
	const char* name;
	typra::session s;
	bool unknown;
};

// Whether choose() takes t for s from the whole table.
bool chosen(const typra::session& s, const typra::target& t)
{
	// Has room for max_targets entries; just the first n are looked at afterwards.
	const typra::target* taken[typra::max_targets];
	const int n = typra::choose(s, typra::targets, typra::n_targets, taken);
	// Compares addresses, so t must be the very object in the table, not a copy of it.
	return std::find(taken, taken + n, &t) != taken + n;
}

// The desktop's name alone doesn't settle it: GNOME with mutter is left to its own target, but
// GNOME with sway as the compositor falls to the fallback. With no compositor found, the name
// GNOME is enough.
const claim wayland_target_cases[] = {
	{"weston", wayland("weston"), true},
	{"unfound", wayland(nullptr), true},
	{"sway", wayland("sway", nullptr, "/s"), false},
	{"sway_no_sock", wayland("sway"), true},
	{"sway_sock_under_weston", wayland("weston", nullptr, "/s"), true},
	{"gnome", wayland("gnome-shell", "ubuntu:GNOME"), false},
	{"gnome_unfound", wayland(nullptr, "GNOME"), false},
	{"mutter", wayland("mutter", "GNOME"), false},
	{"gnome_inside_sway", wayland("sway", "GNOME"), true},
	{"kde", wayland("kwin_wayland", "KDE"), false},
	{"kde_inside_weston", wayland("weston", "KDE"), true},
	{"phosh", wayland("phoc", "Phosh:GNOME"), false},
	{"gnome_lowercase", wayland("mutter", "gnome"), false},
	{"off_wayland", typra::session{}, false},
};

class wayland_target_test : public testing::TestWithParam<claim> {};

// Goes through choose() because the target's own present is true for the kde row as well: it looks
// at WAYLAND_DISPLAY alone. That row's false comes from the choice among targets.
TEST_P(wayland_target_test, present_only_when_no_known_desktop_serves_it)
{
	const claim& row = GetParam();
	EXPECT_EQ(chosen(row.s, typra::wayland_target), row.unknown) << row.name;
}

INSTANTIATE_TEST_SUITE_P(table, wayland_target_test, testing::ValuesIn(wayland_target_cases),
	[](const testing::TestParamInfo<claim>& info) { return std::string(info.param.name); });

struct said {
	const char* name;
	typra::session s;
	// Matters just in rows without a compositor name; the others pass 0.
	int error;
	const char* detail;
};

// Covers each text: the general advice, the two compositors with their own, sway without a socket,
// and three reasons for finding none.
const said unknown_compositor_cases[] = {
	{"named", wayland("hyprland"), 0,
		"the compositor is hyprland; typra can't set its repeat: use its own "
		"settings"},
	{"weston", wayland("weston"), 0,
		"the compositor is weston; it reads [keyboard] repeat-rate and "
		"repeat-delay from weston.ini only when it starts"},
	{"cage", wayland("cage"), 0, "the compositor is cage; it has no repeat setting"},
	{"sway_no_sock", wayland("sway"), 0,
		"the compositor is sway but SWAYSOCK is not set; run typra in sway's "
		"session"},
	{"refused", wayland(nullptr), ECONNREFUSED,
		"can't tell which compositor serves WAYLAND_DISPLAY wayland-1 (Connection "
		"refused); typra can't set its repeat"},
	{"hidden", wayland(nullptr), typra::no_pid,
		"can't tell which compositor serves WAYLAND_DISPLAY wayland-1 (its process "
		"is "
		"not visible from here); typra can't set its repeat"},
	{"no_runtime", wayland(nullptr), typra::no_runtime_dir,
		"can't tell which compositor serves WAYLAND_DISPLAY wayland-1 "
		"(XDG_RUNTIME_DIR "
		"is not set); typra can't set its repeat"},
};

class unknown_compositor_test : public testing::TestWithParam<said> {};

TEST_P(unknown_compositor_test, says_which_compositor_it_found)
{
	const said& row = GetParam();
	char detail[256];
	const size_t n = typra::unknown_compositor(row.s, row.error, detail, sizeof detail);
	EXPECT_STREQ(detail, row.detail) << row.name;
	// The returned length leaves out the terminator.
	EXPECT_EQ(n, std::strlen(detail)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(table, unknown_compositor_test,
	testing::ValuesIn(unknown_compositor_cases),
	[](const testing::TestParamInfo<said>& info) { return std::string(info.param.name); });

TEST(unknown_compositor, cut_to_fit)
{
	char small[8];
	// Eight bytes hold seven characters of "the compositor is weston" and the terminator.
	typra::unknown_compositor(wayland("weston"), 0, small, sizeof small);
	EXPECT_STREQ(small, "the com");
}

}  // namespace
