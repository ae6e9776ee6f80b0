#include <gtest/gtest.h>

#include <string>

#include "linux/session/desktop.h"
#include "linux/targets/cinnamon/cinnamon.h"
#include "linux/targets/gnome/gnome.h"
#include "linux/targets/kde/kde.h"
#include "linux/targets/labwc/labwc.h"
#include "linux/targets/lxde/lxde.h"
#include "linux/targets/lxqt/lxqt.h"
#include "linux/targets/mate/mate.h"
#include "linux/targets/sway/sway.h"
#include "linux/targets/wayfire/wayfire.h"
#include "linux/targets/xfce/xfce.h"
#include "tests/fakes/desktops.h"

namespace {

const unsigned gnome = bit(typra::gnome_target);
const unsigned xfce = bit(typra::xfce_target);

// XDG_CURRENT_DESKTOP, the desktops looked among -> the one it names.
struct naming {
	const char* value;
	unsigned among;  // 0: all
	unsigned named;
};

TEST(first_named, the_first_whole_entry_typra_knows)
{
	const unsigned kde = bit(typra::kde_target);
	const naming cases[] = {
		{"GNOME", 0, gnome},
		{"ubuntu:GNOME", 0, gnome},
		{"GNOME:GNOME-Classic", 0, gnome},
		{"GNOME-Classic", 0, 0},
		{"XGNOME:KDEX", 0, 0},
		{"gnome", 0, 0},
		{"KDE:", 0, kde},
		{"::XFCE", 0, xfce},
		{nullptr, 0, 0},
		// The desktop first, what it borrows from after it.
		{"Phosh:GNOME", 0, bit(typra::phosh_target)},
		{"GNOME:KDE", 0, gnome},
		{"KDE:GNOME", gnome, gnome},
		{"KDE", gnome, 0},
	};
	for (const naming& c : cases) {
		typra::session s{};
		s.current_desktop = c.value;
		known().into(s);
		EXPECT_EQ(typra::first_named(s, c.among ? c.among : ~0u), c.named)
			<< (c.value ? c.value : "unset") << " among " << c.among;
	}
}

// What read_session saw -> the desktops it says serve the session.
struct seen {
	const char* name;
	const char* display;
	const char* wayland;
	const char* compositor;
	const char* current;  // XDG_CURRENT_DESKTOP
	const char* sway_sock;
	unsigned bus;  // the desktops whose service is on the bus
	unsigned desktops;
	unsigned leaders = 0;  // the desktops whose session process runs
};

void PrintTo(const seen& row, std::ostream* os)
{
	*os << row.name;
}

const seen seen_cases[] = {
	{"nothing", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0},
	// On Wayland the socket's server decides, whatever the variable.
	{"mutter_unset", nullptr, "w", "mutter", nullptr, nullptr, 0, gnome},
	{"mutter_lowercase", nullptr, "w", "mutter", "gnome", nullptr, 0, gnome},
	{"gnome_shell", nullptr, "w", "gnome-shell", "ubuntu:GNOME", nullptr, 0, gnome},
	{"phoc", nullptr, "w", "phoc", "Phosh:GNOME", nullptr, 0, bit(typra::phosh_target)},
	{"kwin", nullptr, "w", "kwin_wayland", nullptr, nullptr, 0, bit(typra::kde_target)},
	{"labwc", nullptr, "w", "labwc", "labwc:wlroots", nullptr, 0, bit(typra::labwc_target)},
	{"wayfire", nullptr, "w", "wayfire", nullptr, nullptr, 0, bit(typra::wayfire_target)},
	{"lxsession_under_wayfire", nullptr, "w", "wayfire", "LXDE", nullptr, 0,
		bit(typra::wayfire_target), bit(typra::lxde_target)},
	{"sway", nullptr, "w", "sway", nullptr, "/s", 0, bit(typra::sway_target)},
	{"sway_no_sock", nullptr, "w", "sway", nullptr, nullptr, 0, 0},
	{"gnome_inherited_into_sway", nullptr, "w", "sway", "GNOME", "/s", 0,
		bit(typra::sway_target)},
	{"kde_inherited_into_weston", nullptr, "w", "weston", "KDE", nullptr, 0, 0},
	{"sway_sock_under_weston", nullptr, "w", "weston", nullptr, "/s", 0, 0},
	{"bus_not_asked_on_wayland", nullptr, "w", "weston", nullptr, nullptr, gnome, 0},
	// The socket's server unknown: the variable, as a list of whole names.
	{"unfound_gnome", nullptr, "w", nullptr, "GNOME", nullptr, 0, gnome},
	{"unfound_sway", nullptr, "w", nullptr, nullptr, "/s", 0, bit(typra::sway_target)},
	{"unfound_lowercase", nullptr, "w", nullptr, "gnome", nullptr, 0, 0},
	// Off Wayland: the desktop on the bus; the variable where none is there.
	{"x11_gnome", ":0", nullptr, nullptr, "GNOME", nullptr, 0, gnome},
	{"x11_xfce", ":0", nullptr, nullptr, "XFCE", nullptr, 0, bit(typra::xfce_target)},
	{"x11_cinnamon", ":0", nullptr, nullptr, "X-Cinnamon", nullptr, 0,
		bit(typra::cinnamon_target)},
	{"x11_mate", ":0", nullptr, nullptr, "MATE", nullptr, 0, bit(typra::mate_target)},
	{"x11_lxqt", ":0", nullptr, nullptr, "LXQt", nullptr, 0, bit(typra::lxqt_target)},
	{"x11_flashback", ":0", nullptr, nullptr, "GNOME-Flashback", nullptr, 0, 0},
	{"x11_stale", ":0", nullptr, nullptr, nullptr, "/s", 0, 0},
	{"x11_by_bus", ":0", nullptr, nullptr, nullptr, nullptr, bit(typra::kde_target),
		bit(typra::kde_target)},
	{"ssh_by_bus", nullptr, nullptr, nullptr, nullptr, nullptr, gnome, gnome},
	// A name in the variable whose service is not on the bus, while
	// another's is, is not followed (a stale ~/.xsessionrc).
	{"bus_over_variable", ":0", nullptr, nullptr, "MATE", nullptr, gnome, gnome},
	{"xfce_named_gnome", ":0", nullptr, nullptr, "GNOME", nullptr, xfce, xfce},
	{"xfce_named_ubuntu_gnome", ":0", nullptr, nullptr, "ubuntu:GNOME", nullptr, xfce, xfce},
	{"xfce_named_kde", ":0", nullptr, nullptr, "KDE", nullptr, xfce, xfce},
	{"xfce_named_xfce", ":0", nullptr, nullptr, "XFCE", nullptr, xfce, xfce},
	// Several on one bus: the variable picks among them, else all.
	{"several_named", ":0", nullptr, nullptr, "XFCE", nullptr, gnome | xfce, xfce},
	{"several_named_second", ":0", nullptr, nullptr, "ubuntu:KDE:GNOME", nullptr, gnome | xfce,
		gnome},
	{"several_none_of_them_named", ":0", nullptr, nullptr, "KDE", nullptr, gnome | xfce,
		gnome | xfce},
	{"several_unnamed", ":0", nullptr, nullptr, nullptr, nullptr, gnome | xfce, gnome | xfce},
	// sudo keeps DISPLAY and the variable, not the bus: Phosh names itself first.
	{"phosh_under_sudo", ":0", nullptr, nullptr, "Phosh:GNOME", nullptr, 0,
		bit(typra::phosh_target)},
	// lxsession running decides before the variable and the bus.
	{"lxsession", ":0", nullptr, nullptr, "LXDE", nullptr, 0, bit(typra::lxde_target),
		bit(typra::lxde_target)},
	{"lxsession_over_variable", ":0", nullptr, nullptr, "GNOME", nullptr, 0,
		bit(typra::lxde_target), bit(typra::lxde_target)},
	{"lxde_by_name", ":0", nullptr, nullptr, "LXDE", nullptr, 0, bit(typra::lxde_target)},
	{"lxde_by_bus", ":0", nullptr, nullptr, nullptr, nullptr, bit(typra::lxde_target),
		bit(typra::lxde_target)},
	{"sway_sock_alone", nullptr, nullptr, nullptr, nullptr, "/s", 0, bit(typra::sway_target)},
};

class find_desktops_test : public testing::TestWithParam<seen> {};

TEST_P(find_desktops_test, what_serves_the_session_over_its_variables)
{
	const seen& row = GetParam();
	typra::session s{};
	s.display = row.display;
	s.wayland_display = row.wayland;
	s.compositor = row.compositor;
	s.current_desktop = row.current;
	s.sway_sock = row.sway_sock;
	s.bus_desktops = row.bus;
	s.leaders = row.leaders;
	known().into(s);
	EXPECT_EQ(typra::find_desktops(s), row.desktops);
}

INSTANTIATE_TEST_SUITE_P(table, find_desktops_test, testing::ValuesIn(seen_cases),
	[](const testing::TestParamInfo<seen>& info) { return info.param.name; });

TEST(foreign_session, names_the_owner_and_what_to_do)
{
	typra::session s{};
	char detail[128] = "untouched";
	EXPECT_FALSE(typra::foreign_session(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "untouched");
	s.owner = 1000;
	s.owner_name = "alice";
	ASSERT_TRUE(typra::foreign_session(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "the session belongs to alice; run typra as alice, without sudo");
	s.owner_name = nullptr;
	ASSERT_TRUE(typra::foreign_session(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "the session belongs to 1000; run typra as 1000, without sudo");
	s.owner = 0;
	s.owner_name = "root";
	EXPECT_TRUE(typra::foreign_session(s, detail, sizeof detail));
}

}  // namespace
