#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "linux/session/compositor.h"
#include "linux/session/desktop.h"
#include "linux/target.h"
#include "linux/targets/wayland/wayland.h"

namespace {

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
	const typra::target* rows[typra::maxtargets];
	const int n = typra::choose(s, typra::targets, typra::ntargets, rows);
	return std::find(rows, rows + n, &t) != rows + n;
}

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
	EXPECT_EQ(n, std::strlen(detail)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(table, unknowncompositortest, testing::ValuesIn(unknowncompositorcases),
	[](const testing::TestParamInfo<said>& info) { return std::string(info.param.name); });

TEST(unknowncompositor, cuttofit)
{
	char small[8];
	typra::unknowncompositor(wayland("weston"), 0, small, sizeof small);
	EXPECT_STREQ(small, "the com");
}

}  // namespace
