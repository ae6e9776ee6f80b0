#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "linux/io/deadline.h"
#include "linux/session/desktop.h"
#include "linux/target.h"
#include "linux/targets/cinnamon/cinnamon.h"
#include "linux/targets/gnome/gnome.h"
#include "linux/targets/kde/kde.h"
#include "linux/targets/labwc/labwc.h"
#include "linux/targets/lxqt/lxqt.h"
#include "linux/targets/mate/mate.h"
#include "linux/targets/sway/sway.h"
#include "linux/targets/xfce/xfce.h"
#include "tests/fakes/desktops.h"

namespace {

// The environments a user may type in, and the targets typra then tries.
struct environment {
	const char* name;
	typra::session s;
	std::vector<std::string> tried;
};

void PrintTo(const environment& e, std::ostream* os)
{
	*os << e.name;
}

// DISPLAY, WAYLAND_DISPLAY, XDG_CURRENT_DESKTOP, SWAYSOCK, the compositor
// found, on a VT: the session readsession makes of them.
typra::session at(const char* display, const char* wayland, const char* desktop,
	const char* swaysock, const char* compositor, bool vt)
{
	typra::session s{};
	s.display = display;
	s.waylanddisplay = wayland;
	s.currentdesktop = desktop;
	s.swaysock = swaysock;
	s.compositor = compositor;
	s.vt = vt;
	known().into(s);
	s.desktops = typra::finddesktops(s);
	return s;
}

const environment environments[] = {
	{"nothing", at(nullptr, nullptr, nullptr, nullptr, nullptr, false), {"console"}},
	{"vt", at(nullptr, nullptr, nullptr, nullptr, nullptr, true), {"console"}},
	{"sway", at(nullptr, "wayland-1", nullptr, "/run/s.sock", "sway", false), {"sway"}},
	{"swayfromavt", at(nullptr, "wayland-1", nullptr, "/run/s.sock", "sway", true),
		{"sway", "console"}},
	{"swaycompositorunfound", at(nullptr, "wayland-1", nullptr, "/run/s.sock", nullptr, false),
		{"sway"}},
	{"swaysockoffwayland", at(nullptr, nullptr, nullptr, "/run/s.sock", nullptr, false),
		{"sway"}},
	{"swaysockinheritedelsewhere",
		at(nullptr, "wayland-1", nullptr, "/run/s.sock", "weston", false), {"Wayland"}},
	{"swaywithoutswaysock", at(nullptr, "wayland-1", nullptr, nullptr, "sway", false),
		{"Wayland"}},
	{"othercompositor", at(nullptr, "wayland-1", nullptr, nullptr, "weston", false),
		{"Wayland"}},
	{"compositorunfound", at(nullptr, "wayland-1", nullptr, nullptr, nullptr, false),
		{"Wayland"}},
	// GNOME and KDE Plasma: by XDG_CURRENT_DESKTOP, and on Wayland only
	// when the socket's owner is theirs or unknown.
	{"gnomeonx11", at(":0", nullptr, "GNOME", nullptr, nullptr, false), {"X11", "GNOME"}},
	{"gnomeinalist", at(nullptr, nullptr, "ubuntu:GNOME", nullptr, nullptr, false), {"GNOME"}},
	{"gnomeflashbackonly", at(nullptr, nullptr, "GNOME-Flashback", nullptr, nullptr, false),
		{"console"}},
	{"gnomeshell", at(nullptr, "wayland-0", "GNOME", nullptr, "gnome-shell", false), {"GNOME"}},
	{"mutter", at(nullptr, "wayland-0", "GNOME", nullptr, "mutter", false), {"GNOME"}},
	{"gnomeunknowncompositor", at(nullptr, "wayland-0", "GNOME", nullptr, nullptr, false),
		{"GNOME"}},
	{"gnomeunderkwin", at(nullptr, "wayland-0", "GNOME", nullptr, "kwin_wayland", false),
		{"KDE Plasma"}},
	{"gnomeonavt", at(nullptr, "wayland-0", "GNOME", nullptr, "gnome-shell", true),
		{"GNOME", "console"}},
	{"kdeonx11", at(":0", nullptr, "KDE", nullptr, nullptr, false), {"X11", "KDE Plasma"}},
	{"kwin", at(nullptr, "wayland-0", "KDE", nullptr, "kwin_wayland", false), {"KDE Plasma"}},
	{"kdeundermutter", at(nullptr, "wayland-0", "KDE", nullptr, "mutter", false), {"GNOME"}},
	{"mutterunset", at(nullptr, "wayland-0", nullptr, nullptr, "mutter", false), {"GNOME"}},
	{"phoc", at(nullptr, "wayland-0", "Phosh:GNOME", nullptr, "phoc", false), {"Phosh"}},
	{"kdeinherited", at(nullptr, "wayland-0", "KDE:GNOME", nullptr, "gnome-shell", false),
		{"GNOME"}},
	{"kdelowercase", at(nullptr, nullptr, "kde", nullptr, nullptr, false), {"console"}},
	// XFCE, Cinnamon, MATE and LXQt keep their own repeat beside X11's; a
	// compositor of another serves a Wayland session.
	{"xfce", at(":0", nullptr, "XFCE", nullptr, nullptr, false), {"X11", "XFCE"}},
	{"cinnamon", at(":0", nullptr, "X-Cinnamon", nullptr, nullptr, false), {"X11", "Cinnamon"}},
	{"mate", at(":0", nullptr, "MATE", nullptr, nullptr, false), {"X11", "MATE"}},
	{"lxqt", at(":0", nullptr, "LXQt", nullptr, nullptr, false),
		{"X11", "LXQt at its next start"}},
	{"mateonavt", at(":0", nullptr, "MATE", nullptr, nullptr, true),
		{"X11", "MATE", "console"}},
	// XFCE's Wayland session runs labwc, which keeps the repeat.
	{"xfceunderwayland", at(":0", "wayland-0", "XFCE", nullptr, "labwc", false), {"labwc"}},
	{"lxqtwithoutdisplay", at(nullptr, nullptr, "LXQt", nullptr, nullptr, false),
		{"LXQt at its next start"}},
	{"cinnamonunprefixed", at(":0", nullptr, "Cinnamon", nullptr, nullptr, false), {"X11"}},
	// LXDE keeps its own beside X11's; Budgie and GNOME Flashback are GNOME's.
	{"lxde", at(":0", nullptr, "LXDE", nullptr, nullptr, false), {"X11", "LXDE"}},
	{"budgie", at(":0", nullptr, "Budgie:GNOME", nullptr, nullptr, false), {"X11", "GNOME"}},
	{"flashback", at(":0", nullptr, "GNOME-Flashback:GNOME", nullptr, nullptr, false),
		{"X11", "GNOME"}},
	// wayfire keeps the repeat in its file, over Xwayland's.
	{"wayfire", at(":1", "wayland-1", nullptr, nullptr, "wayfire", false), {"wayfire"}},
	{"wayfireonavt", at(nullptr, "wayland-1", nullptr, nullptr, "wayfire", true),
		{"wayfire", "console"}},
	// X11: the console behind it is left alone unless typra runs on a VT.
	{"x11", at(":0", nullptr, nullptr, nullptr, nullptr, false), {"X11"}},
	{"x11fromavt", at(":0", nullptr, nullptr, nullptr, nullptr, true), {"X11", "console"}},
	{"x11staleswaysock", at(":0", nullptr, nullptr, "/run/sway.sock", nullptr, false), {"X11"}},
	// Under Wayland, Xwayland takes its repeat from the compositor, which
	// here is none typra knows.
	{"xwayland", at(":0", "wayland-0", nullptr, nullptr, nullptr, false), {"Wayland"}},
	{"xwaylandonavt", at(":0", "wayland-0", nullptr, nullptr, nullptr, true),
		{"Wayland", "console"}},
};

class choosetest : public testing::TestWithParam<environment> {};

TEST_P(choosetest, triestherighttargets)
{
	typra::session s = GetParam().s;
	const typra::target* chosen[16];
	const int n = typra::choose(s, typra::targets, typra::ntargets, chosen);
	std::vector<std::string> names;
	names.reserve(static_cast<size_t>(n));
	for (int i = 0; i < n; ++i)
		names.emplace_back(chosen[i]->name);
	EXPECT_EQ(names, GetParam().tried);
}

INSTANTIATE_TEST_SUITE_P(table, choosetest, testing::ValuesIn(environments),
	[](const testing::TestParamInfo<environment>& info) { return info.param.name; });

// The kinds alone decide, on a table of fake rows: a desktop whenever it is
// present; a fallback only when no row above it was taken; a row behind only
// beside one that was.
bool ondisplay(const typra::session& s)
{
	return s.display != nullptr;
}
bool onwayland(const typra::session& s)
{
	return s.waylanddisplay != nullptr;
}
bool onvt(const typra::session& s)
{
	return s.vt;
}
bool anywhere(const typra::session&)
{
	return true;
}
bool noapply(const typra::session&, const typra::setting&, char*, size_t)
{
	return false;
}
const typra::target desktoprow = {"desktop", typra::kind::desktop, ondisplay, noapply};
const typra::target standinrow = {"standin", typra::kind::fallback, onwayland, noapply};
const typra::target behindrow = {"behind", typra::kind::behind, onvt, noapply};
const typra::target lastrow = {"last", typra::kind::fallback, anywhere, noapply};
const typra::target* const kindrows[] = {&desktoprow, &standinrow, &behindrow, &lastrow};

struct kindcase {
	const char* name;
	bool display;
	bool wayland;
	bool vt;
	std::vector<std::string> taken;
};

const kindcase kindcases[] = {
	{"nothing", false, false, false, {"last"}},
	{"vtalone", false, false, true, {"last"}},
	{"desktop", true, false, false, {"desktop"}},
	{"desktoponvt", true, false, true, {"desktop", "behind"}},
	{"standin", false, true, false, {"standin"}},
	{"standinonvt", false, true, true, {"standin", "behind"}},
	{"desktopandstandin", true, true, false, {"desktop"}},
};

class kindtest : public testing::TestWithParam<kindcase> {};

TEST_P(kindtest, decideswhichrowsrun)
{
	typra::session s{};
	s.display = GetParam().display ? ":0" : nullptr;
	s.waylanddisplay = GetParam().wayland ? "wayland-0" : nullptr;
	s.vt = GetParam().vt;
	const typra::target* chosen[typra::maxtargets];
	const int n = typra::choose(s, kindrows, 4, chosen);
	std::vector<std::string> names;
	names.reserve(static_cast<size_t>(n));
	for (int i = 0; i < n; ++i)
		names.emplace_back(chosen[i]->name);
	EXPECT_EQ(names, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(table, kindtest, testing::ValuesIn(kindcases),
	[](const testing::TestParamInfo<kindcase>& info) { return std::string(info.param.name); });

// Recording fake targets: each takes the setting or says why not.
std::vector<std::string> applied;

template <bool takes>
bool fakeapply(const typra::session&, const typra::setting& want, char* detail, size_t size)
{
	applied.push_back(std::to_string(want.delay) + "/" + std::to_string(want.period));
	if (!takes)
		std::strncpy(detail, "it said no; try again", size - 1);
	return takes;
}

bool always(const typra::session&)
{
	return true;
}

const typra::target yes1 = {"one", typra::kind::desktop, always, fakeapply<true>};
const typra::target yes2 = {"two", typra::kind::desktop, always, fakeapply<true>};
const typra::target no1 = {"three", typra::kind::fallback, always, fakeapply<false>};
const typra::target no2 = {"four", typra::kind::fallback, always, fakeapply<false>};

std::string run(const std::vector<const typra::target*>& chosen, size_t size = 1024)
{
	applied.clear();
	std::vector<char> line(size + 1, 'x');
	const size_t n = typra::applyall(typra::session{}, typra::decode(0x0100), chosen.data(),
		static_cast<int>(chosen.size()), line.data(), size);
	EXPECT_EQ(std::strlen(line.data()), n);
	return std::string(line.data(), n);
}

TEST(applyall, silentwheneverytargettookit)
{
	EXPECT_EQ(run({&yes1, &yes2}), "");
	EXPECT_EQ(applied, (std::vector<std::string>{"500/33", "500/33"}));
}

TEST(applyall, everytargetgetsthesettingevenafterafailure)
{
	run({&no1, &yes1, &no2});
	EXPECT_EQ(applied.size(), 3u);
}

TEST(applyall, namesthefailedwithcausesandthenthechanged)
{
	EXPECT_EQ(run({&yes1, &no1, &yes2, &no2}),
		"typra: keyboard repeat not changed: three (it said no; try again); "
		"four (it said no; try again); changed: one, two\n");
	EXPECT_EQ(
		run({&no1}), "typra: keyboard repeat not changed: three (it said no; try again)\n");
}

// The real rows' names with fake outcomes: what a user reads.
const typra::target x11took = {"X11", typra::kind::desktop, always, fakeapply<true>};
const typra::target x11failed = {"X11", typra::kind::desktop, always, fakeapply<false>};
const typra::target consoletook = {"console", typra::kind::fallback, always, fakeapply<true>};
const typra::target consolefailed = {"console", typra::kind::fallback, always, fakeapply<false>};

struct mixed {
	std::vector<const typra::target*> chosen;
	const char* line;
};

const mixed mixedcases[] = {
	{{&x11failed, &consoletook},
		"typra: keyboard repeat not changed: X11 (it said no; try again); changed: "
		"console\n"},
	{{&x11took, &consolefailed}, "typra: keyboard repeat not changed: console (it said "
				     "no; try again); changed: "
				     "X11\n"},
	{{&x11failed, &consolefailed}, "typra: keyboard repeat not changed: X11 (it said "
				       "no; try again); console (it "
				       "said no; try again)\n"},
	{{&x11took, &consoletook}, ""},
};

class mixedtest : public testing::TestWithParam<mixed> {};

TEST_P(mixedtest, mixedoutcomesnamebothsides)
{
	const mixed& c = GetParam();
	EXPECT_EQ(run(c.chosen), c.line);
}

INSTANTIATE_TEST_SUITE_P(table, mixedtest, testing::ValuesIn(mixedcases));

TEST(applyall, alinecuttofitstillendsthere)
{
	EXPECT_EQ(run({&no1}, 12), "typra: key\n");
}

bool dirtyapply(const typra::session&, const typra::setting&, char* detail, size_t size)
{
	std::strncpy(detail, "the bus said: bad\n\x1b[2Jthing\r", size - 1);
	return false;
}

const typra::target dirty = {"dirty", typra::kind::desktop, always, dirtyapply};

TEST(applyall, whatothersaidisonecleanline)
{
	EXPECT_EQ(run({&dirty}),
		"typra: keyboard repeat not changed: dirty (the bus said: bad ?[2Jthing )\n");
}

// A target that waits out the rest of the run.
bool slowapply(const typra::session&, const typra::setting&, char* detail, size_t size)
{
	applied.emplace_back("slow");
	while (typra::runleft() > 0)
		usleep(1000);
	std::strncpy(detail, "it waited", size - 1);
	return false;
}

const typra::target slow = {"slow", typra::kind::desktop, always, slowapply};

TEST(applyall, atargetthatgetsnotimeleftisnamedandnottried)
{
	typra::startrun(30);
	EXPECT_EQ(run({&slow, &yes1, &no1}),
		"typra: keyboard repeat not changed: slow (it waited); one (no time left); "
		"three (no time left)\n");
	EXPECT_EQ(applied, (std::vector<std::string>{"slow"}));
	typra::stoprun();
}

}  // namespace

namespace {

// Every row that writes the session user's store, by name: in another
// user's session applyall applies none of them, whatever each would do.
struct store {
	const typra::target* row;
	int firstms;  // the run its first step needs (KDE keeps 200 ms to undo it)
};

const store userstores[] = {{&typra::gnometarget, 50}, {&typra::phoshtarget, 50},
	{&typra::kdetarget, 1000}, {&typra::cinnamontarget, 50}, {&typra::matetarget, 50},
	{&typra::xfcetarget, 50}, {&typra::lxqttarget, 50}, {&typra::swaytarget, 50},
	{&typra::labwctarget, 50}};

// A listening socket at path, not accepting: a connection shows as pending.
int listening(const std::string& path)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
		listen(fd, 8) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

bool connected(int fd)
{
	const int c = accept(fd, nullptr, nullptr);
	if (c < 0)
		return errno != EAGAIN && errno != EWOULDBLOCK;
	close(c);
	return true;
}

// The names under dir, at any depth.
void entries(const std::string& dir, std::vector<std::string>& found)
{
	DIR* d = opendir(dir.c_str());
	if (!d)
		return;
	while (const dirent* e = readdir(d)) {
		const std::string name = e->d_name;
		if (name == "." || name == "..")
			continue;
		std::string path = dir;
		path += "/";
		path += name;
		found.push_back(path);
		entries(path, found);
	}
	closedir(d);
}

// The variables the rows read, pointed into a folder of the test's own.
class sandbox {
public:
	std::string root;
	int bus = -1;
	int sway = -1;
	int wayland = -1;  // what labwc asks first: who serves it

	sandbox()
	{
		char dir[] = "/tmp/typra-storesXXXXXX";
		root = mkdtemp(dir) ? dir : "";
		for (const char* sub : {"/home", "/config", "/run"})
			mkdir((root + sub).c_str(), 0700);
		bus = listening(root + "/run/bus");
		sway = listening(root + "/run/sway.sock");
		wayland = listening(root + "/run/wayland-0");
		keep("HOME", root + "/home");
		keep("XDG_CONFIG_HOME", root + "/config");
		keep("XDG_RUNTIME_DIR", root + "/run");
		keep("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/run/bus");
		keep("SWAYSOCK", root + "/run/sway.sock");
		for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "LABWC_PID"})
			keep(name, nullptr);
	}
	~sandbox()
	{
		for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
			if (it->set)
				setenv(it->name, it->value.c_str(), 1);
			else
				unsetenv(it->name);
		}
		close(bus);
		close(sway);
		close(wayland);
		std::vector<std::string> all;
		entries(root, all);
		for (auto it = all.rbegin(); it != all.rend(); ++it)
			if (unlink(it->c_str()) != 0)
				rmdir(it->c_str());
		rmdir(root.c_str());
	}
	sandbox(const sandbox&) = delete;
	sandbox& operator=(const sandbox&) = delete;

private:
	struct variable {
		const char* name;
		bool set;
		std::string value;
	};
	std::vector<variable> saved_;

	void keep(const char* name, const std::string& value) { keep(name, value.c_str()); }
	void keep(const char* name, const char* value)
	{
		const char* was = std::getenv(name);
		saved_.push_back({name, was != nullptr, was ? was : ""});
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
};

class userstoretest : public testing::TestWithParam<store> {};

TEST_P(userstoretest, nothingwritteninanotherusersession)
{
	const typra::target& row = *GetParam().row;
	EXPECT_TRUE(row.userstore);
	sandbox box;
	ASSERT_GE(box.bus, 0);
	ASSERT_GE(box.sway, 0);
	typra::session s{};
	known().into(s);
	s.desktops = bit(row);
	s.swaysock = std::getenv("SWAYSOCK");
	s.runtimedir = std::getenv("XDG_RUNTIME_DIR");
	s.waylanddisplay = "wayland-0";
	s.currentdesktop = "GNOME";
	s.owner = 1001;
	s.ownername = "bob";
	const typra::target* chosen[] = {&row};
	char line[512] = "";
	typra::startrun(300);  // what a row that did try would wait
	const size_t n = typra::applyall(s, typra::decode(0x0100), chosen, 1, line, sizeof line);
	typra::stoprun();
	EXPECT_EQ(std::string(line, n), std::string("typra: keyboard repeat not changed: ") +
						row.name +
						" (the session belongs to bob; run typra as bob, "
						"without sudo)\n");
	EXPECT_FALSE(connected(box.bus)) << "the session bus";
	EXPECT_FALSE(connected(box.sway)) << "sway's socket";
	EXPECT_FALSE(connected(box.wayland)) << "the Wayland socket";
	std::vector<std::string> written;
	entries(box.root + "/home", written);
	entries(box.root + "/config", written);
	EXPECT_EQ(written, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(rows, userstoretest, testing::ValuesIn(userstores),
	[](const testing::TestParamInfo<store>& info) {
		std::string name;
		for (const char* p = info.param.row->name; *p && *p != ' '; ++p)
			name += *p;
		return name;
	});

// The same session of the user's own: each row does try its store (a
// test above that nothing tried would pass for nothing).
TEST_P(userstoretest, triedinthesessionofitsown)
{
	const typra::target& row = *GetParam().row;
	sandbox box;
	typra::session s{};
	known().into(s);
	s.desktops = bit(row);
	s.swaysock = std::getenv("SWAYSOCK");
	s.runtimedir = std::getenv("XDG_RUNTIME_DIR");
	s.waylanddisplay = "wayland-0";
	const typra::target* chosen[] = {&row};
	char line[512] = "";
	typra::startrun(GetParam().firstms);
	typra::applyall(s, typra::decode(0x0100), chosen, 1, line, sizeof line);
	typra::stoprun();
	std::vector<std::string> written;
	entries(box.root + "/config", written);
	const bool bus = connected(box.bus);
	const bool sway = connected(box.sway);
	const bool wayland = connected(box.wayland);
	EXPECT_TRUE(bus || sway || wayland || !written.empty()) << line;
}

// A row that took it but names a place it did not reach: a line all the
// same, that place first, the row among the changed.
bool notedapply(const typra::session&, const typra::setting&, char* detail, size_t size)
{
	std::strncpy(
		detail, "the graphical session on tty7 (in graphics mode; run it there)", size - 1);
	return true;
}

const typra::target noted = {"console", typra::kind::fallback, always, notedapply};

TEST(applyall, aplacearownotreachedisnamedasnotchanged)
{
	EXPECT_EQ(run({&noted}), "typra: keyboard repeat not changed: the graphical session on "
				 "tty7 (in graphics mode; run it there); changed: console\n");
	EXPECT_EQ(run({&no1, &noted}),
		"typra: keyboard repeat not changed: three (it said no; try again); the "
		"graphical session on tty7 (in graphics mode; run it there); changed: console\n");
}

}  // namespace
