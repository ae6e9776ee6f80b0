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

const unsigned gnome = bit(typra::gnometarget);
const unsigned xfce = bit(typra::xfcetarget);

// XDG_CURRENT_DESKTOP, the desktops looked among -> the one it names.
struct naming {
	const char* value;
	unsigned among;  // 0: all
	unsigned named;
};

TEST(firstnamed, thefirstwholeentrytypraknows)
{
	const unsigned kde = bit(typra::kdetarget);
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
		{"Phosh:GNOME", 0, bit(typra::phoshtarget)},
		{"GNOME:KDE", 0, gnome},
		{"KDE:GNOME", gnome, gnome},
		{"KDE", gnome, 0},
	};
	for (const naming& c : cases) {
		typra::session s{};
		s.currentdesktop = c.value;
		known().into(s);
		EXPECT_EQ(typra::firstnamed(s, c.among ? c.among : ~0u), c.named)
			<< (c.value ? c.value : "unset") << " among " << c.among;
	}
}

// What readsession saw -> the desktops it says serve the session.
struct seen {
	const char* name;
	const char* display;
	const char* wayland;
	const char* compositor;
	const char* current;  // XDG_CURRENT_DESKTOP
	const char* swaysock;
	unsigned bus;  // the desktops whose service is on the bus
	unsigned desktops;
	unsigned leaders = 0;  // the desktops whose session process runs
};

void PrintTo(const seen& row, std::ostream* os)
{
	*os << row.name;
}

const seen seencases[] = {
	{"nothing", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0},
	// On Wayland the socket's server decides, whatever the variable.
	{"mutterunset", nullptr, "w", "mutter", nullptr, nullptr, 0, gnome},
	{"mutterlowercase", nullptr, "w", "mutter", "gnome", nullptr, 0, gnome},
	{"gnomeshell", nullptr, "w", "gnome-shell", "ubuntu:GNOME", nullptr, 0, gnome},
	{"phoc", nullptr, "w", "phoc", "Phosh:GNOME", nullptr, 0, bit(typra::phoshtarget)},
	{"kwin", nullptr, "w", "kwin_wayland", nullptr, nullptr, 0, bit(typra::kdetarget)},
	{"labwc", nullptr, "w", "labwc", "labwc:wlroots", nullptr, 0, bit(typra::labwctarget)},
	{"wayfire", nullptr, "w", "wayfire", nullptr, nullptr, 0, bit(typra::wayfiretarget)},
	{"lxsessionunderwayfire", nullptr, "w", "wayfire", "LXDE", nullptr, 0,
		bit(typra::wayfiretarget), bit(typra::lxdetarget)},
	{"sway", nullptr, "w", "sway", nullptr, "/s", 0, bit(typra::swaytarget)},
	{"swaynosock", nullptr, "w", "sway", nullptr, nullptr, 0, 0},
	{"gnomeinheritedintosway", nullptr, "w", "sway", "GNOME", "/s", 0, bit(typra::swaytarget)},
	{"kdeinheritedintoweston", nullptr, "w", "weston", "KDE", nullptr, 0, 0},
	{"swaysockunderweston", nullptr, "w", "weston", nullptr, "/s", 0, 0},
	{"busnotaskedonwayland", nullptr, "w", "weston", nullptr, nullptr, gnome, 0},
	// The socket's server unknown: the variable, as a list of whole names.
	{"unfoundgnome", nullptr, "w", nullptr, "GNOME", nullptr, 0, gnome},
	{"unfoundsway", nullptr, "w", nullptr, nullptr, "/s", 0, bit(typra::swaytarget)},
	{"unfoundlowercase", nullptr, "w", nullptr, "gnome", nullptr, 0, 0},
	// Off Wayland: the desktop on the bus; the variable where none is there.
	{"x11gnome", ":0", nullptr, nullptr, "GNOME", nullptr, 0, gnome},
	{"x11xfce", ":0", nullptr, nullptr, "XFCE", nullptr, 0, bit(typra::xfcetarget)},
	{"x11cinnamon", ":0", nullptr, nullptr, "X-Cinnamon", nullptr, 0,
		bit(typra::cinnamontarget)},
	{"x11mate", ":0", nullptr, nullptr, "MATE", nullptr, 0, bit(typra::matetarget)},
	{"x11lxqt", ":0", nullptr, nullptr, "LXQt", nullptr, 0, bit(typra::lxqttarget)},
	{"x11flashback", ":0", nullptr, nullptr, "GNOME-Flashback", nullptr, 0, 0},
	{"x11stale", ":0", nullptr, nullptr, nullptr, "/s", 0, 0},
	{"x11bybus", ":0", nullptr, nullptr, nullptr, nullptr, bit(typra::kdetarget),
		bit(typra::kdetarget)},
	{"sshbybus", nullptr, nullptr, nullptr, nullptr, nullptr, gnome, gnome},
	// A name in the variable whose service is not on the bus, while
	// another's is, is not followed (a stale ~/.xsessionrc).
	{"busovervariable", ":0", nullptr, nullptr, "MATE", nullptr, gnome, gnome},
	{"xfcenamedgnome", ":0", nullptr, nullptr, "GNOME", nullptr, xfce, xfce},
	{"xfcenamedubuntugnome", ":0", nullptr, nullptr, "ubuntu:GNOME", nullptr, xfce, xfce},
	{"xfcenamedkde", ":0", nullptr, nullptr, "KDE", nullptr, xfce, xfce},
	{"xfcenamedxfce", ":0", nullptr, nullptr, "XFCE", nullptr, xfce, xfce},
	// Several on one bus: the variable picks among them, else all.
	{"severalnamed", ":0", nullptr, nullptr, "XFCE", nullptr, gnome | xfce, xfce},
	{"severalnamedsecond", ":0", nullptr, nullptr, "ubuntu:KDE:GNOME", nullptr, gnome | xfce,
		gnome},
	{"severalnoneofthemnamed", ":0", nullptr, nullptr, "KDE", nullptr, gnome | xfce,
		gnome | xfce},
	{"severalunnamed", ":0", nullptr, nullptr, nullptr, nullptr, gnome | xfce, gnome | xfce},
	// sudo keeps DISPLAY and the variable, not the bus: Phosh names itself first.
	{"phoshundersudo", ":0", nullptr, nullptr, "Phosh:GNOME", nullptr, 0,
		bit(typra::phoshtarget)},
	// lxsession running decides before the variable and the bus.
	{"lxsession", ":0", nullptr, nullptr, "LXDE", nullptr, 0, bit(typra::lxdetarget),
		bit(typra::lxdetarget)},
	{"lxsessionovervariable", ":0", nullptr, nullptr, "GNOME", nullptr, 0,
		bit(typra::lxdetarget), bit(typra::lxdetarget)},
	{"lxdebyname", ":0", nullptr, nullptr, "LXDE", nullptr, 0, bit(typra::lxdetarget)},
	{"lxdebybus", ":0", nullptr, nullptr, nullptr, nullptr, bit(typra::lxdetarget),
		bit(typra::lxdetarget)},
	{"swaysockalone", nullptr, nullptr, nullptr, nullptr, "/s", 0, bit(typra::swaytarget)},
};

class finddesktopstest : public testing::TestWithParam<seen> {};

TEST_P(finddesktopstest, whatservesthesessionoveritsvariables)
{
	const seen& row = GetParam();
	typra::session s{};
	s.display = row.display;
	s.waylanddisplay = row.wayland;
	s.compositor = row.compositor;
	s.currentdesktop = row.current;
	s.swaysock = row.swaysock;
	s.busdesktops = row.bus;
	s.leaders = row.leaders;
	known().into(s);
	EXPECT_EQ(typra::finddesktops(s), row.desktops);
}

INSTANTIATE_TEST_SUITE_P(table, finddesktopstest, testing::ValuesIn(seencases),
	[](const testing::TestParamInfo<seen>& info) { return info.param.name; });

TEST(foreignsession, namestheownerandwhattodo)
{
	typra::session s{};
	char detail[128] = "untouched";
	EXPECT_FALSE(typra::foreignsession(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "untouched");
	s.owner = 1000;
	s.ownername = "alice";
	ASSERT_TRUE(typra::foreignsession(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "the session belongs to alice; run typra as alice, without sudo");
	s.ownername = nullptr;
	ASSERT_TRUE(typra::foreignsession(s, detail, sizeof detail));
	EXPECT_STREQ(detail, "the session belongs to 1000; run typra as 1000, without sudo");
	s.owner = 0;
	s.ownername = "root";
	EXPECT_TRUE(typra::foreignsession(s, detail, sizeof detail));
}

}  // namespace
