/*
 * Checks which targets choose picks for a session, and what apply_all does with them and reports.
 * Sessions built by at go through the real table first, then a table of fakes isolates the effect
 * of each kind. Further fakes with fixed outcomes go through run, which clears the shared vector
 * applied and returns the exact line a user would read. For the real targets that write a user's
 * store, a sandbox points the environment at a temporary folder with listening sockets, so that an
 * attempt on a store can be seen afterwards.
 */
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
	// Becomes part of the generated test's name, so it must be unique and hold only letters,
	// digits and underscores.
	const char* name;
	typra::session s;
	// In the order of typra::targets, which choose keeps.
	std::vector<std::string> tried;
};

// gtest finds this by argument-dependent lookup and shows the name when a case fails, instead of
// the bytes of the struct.
void PrintTo(const environment& e, std::ostream* os)
{
	*os << e.name;
}

// DISPLAY, WAYLAND_DISPLAY, XDG_CURRENT_DESKTOP, SWAYSOCK, the compositor
// found, on a VT: the session read_session makes of them.
typra::session at(const char* display, const char* wayland, const char* desktop,
	const char* sway_sock, const char* compositor, bool vt)
{
	typra::session s{};
	s.display = display;
	s.wayland_display = wayland;
	s.current_desktop = desktop;
	s.sway_sock = sway_sock;
	s.compositor = compositor;
	s.vt = vt;
	known().into(s);
	// Last, because it works from the session as filled in above.
	s.desktops = typra::find_desktops(s);
	return s;
}

// The rows are built during static initialization, so at runs before main does. console is
// expected alone when nothing else fits, and after other targets only when vt is true.
const environment environments[] = {
	{"nothing", at(nullptr, nullptr, nullptr, nullptr, nullptr, false), {"console"}},
	{"vt", at(nullptr, nullptr, nullptr, nullptr, nullptr, true), {"console"}},
	{"sway", at(nullptr, "wayland-1", nullptr, "/run/s.sock", "sway", false), {"sway"}},
	{"sway_from_a_vt", at(nullptr, "wayland-1", nullptr, "/run/s.sock", "sway", true),
		{"sway", "console"}},
	{"sway_compositor_unfound",
		at(nullptr, "wayland-1", nullptr, "/run/s.sock", nullptr, false), {"sway"}},
	{"sway_sock_off_wayland", at(nullptr, nullptr, nullptr, "/run/s.sock", nullptr, false),
		{"sway"}},
	{"sway_sock_inherited_elsewhere",
		at(nullptr, "wayland-1", nullptr, "/run/s.sock", "weston", false), {"Wayland"}},
	{"sway_without_sway_sock", at(nullptr, "wayland-1", nullptr, nullptr, "sway", false),
		{"Wayland"}},
	{"other_compositor", at(nullptr, "wayland-1", nullptr, nullptr, "weston", false),
		{"Wayland"}},
	{"compositor_unfound", at(nullptr, "wayland-1", nullptr, nullptr, nullptr, false),
		{"Wayland"}},
	// GNOME and KDE Plasma: by XDG_CURRENT_DESKTOP, and on Wayland only
	// when the socket's owner is theirs or unknown.
	{"gnome_on_x11", at(":0", nullptr, "GNOME", nullptr, nullptr, false), {"X11", "GNOME"}},
	{"gnome_in_a_list", at(nullptr, nullptr, "ubuntu:GNOME", nullptr, nullptr, false),
		{"GNOME"}},
	{"gnome_flashback_only", at(nullptr, nullptr, "GNOME-Flashback", nullptr, nullptr, false),
		{"console"}},
	{"gnome_shell", at(nullptr, "wayland-0", "GNOME", nullptr, "gnome-shell", false),
		{"GNOME"}},
	{"mutter", at(nullptr, "wayland-0", "GNOME", nullptr, "mutter", false), {"GNOME"}},
	{"gnome_unknown_compositor", at(nullptr, "wayland-0", "GNOME", nullptr, nullptr, false),
		{"GNOME"}},
	{"gnome_under_kwin", at(nullptr, "wayland-0", "GNOME", nullptr, "kwin_wayland", false),
		{"KDE Plasma"}},
	{"gnome_on_a_vt", at(nullptr, "wayland-0", "GNOME", nullptr, "gnome-shell", true),
		{"GNOME", "console"}},
	{"kde_on_x11", at(":0", nullptr, "KDE", nullptr, nullptr, false), {"X11", "KDE Plasma"}},
	{"kwin", at(nullptr, "wayland-0", "KDE", nullptr, "kwin_wayland", false), {"KDE Plasma"}},
	{"kde_under_mutter", at(nullptr, "wayland-0", "KDE", nullptr, "mutter", false), {"GNOME"}},
	{"mutter_unset", at(nullptr, "wayland-0", nullptr, nullptr, "mutter", false), {"GNOME"}},
	{"phoc", at(nullptr, "wayland-0", "Phosh:GNOME", nullptr, "phoc", false), {"Phosh"}},
	{"kde_inherited", at(nullptr, "wayland-0", "KDE:GNOME", nullptr, "gnome-shell", false),
		{"GNOME"}},
	{"kde_lowercase", at(nullptr, nullptr, "kde", nullptr, nullptr, false), {"console"}},
	// XFCE, Cinnamon, MATE and LXQt keep their own repeat beside X11's; a
	// compositor of another serves a Wayland session.
	{"xfce", at(":0", nullptr, "XFCE", nullptr, nullptr, false), {"X11", "XFCE"}},
	{"cinnamon", at(":0", nullptr, "X-Cinnamon", nullptr, nullptr, false), {"X11", "Cinnamon"}},
	{"mate", at(":0", nullptr, "MATE", nullptr, nullptr, false), {"X11", "MATE"}},
	{"lxqt", at(":0", nullptr, "LXQt", nullptr, nullptr, false),
		{"X11", "LXQt at its next start"}},
	{"mate_on_a_vt", at(":0", nullptr, "MATE", nullptr, nullptr, true),
		{"X11", "MATE", "console"}},
	// XFCE's Wayland session runs labwc, which keeps the repeat.
	{"xfce_under_wayland", at(":0", "wayland-0", "XFCE", nullptr, "labwc", false), {"labwc"}},
	{"lxqt_without_display", at(nullptr, nullptr, "LXQt", nullptr, nullptr, false),
		{"LXQt at its next start"}},
	{"cinnamon_unprefixed", at(":0", nullptr, "Cinnamon", nullptr, nullptr, false), {"X11"}},
	// LXDE keeps its own beside X11's; Budgie and GNOME Flashback are GNOME's.
	{"lxde", at(":0", nullptr, "LXDE", nullptr, nullptr, false), {"X11", "LXDE"}},
	{"budgie", at(":0", nullptr, "Budgie:GNOME", nullptr, nullptr, false), {"X11", "GNOME"}},
	{"flashback", at(":0", nullptr, "GNOME-Flashback:GNOME", nullptr, nullptr, false),
		{"X11", "GNOME"}},
	// wayfire keeps the repeat in its file, over Xwayland's.
	{"wayfire", at(":1", "wayland-1", nullptr, nullptr, "wayfire", false), {"wayfire"}},
	{"wayfire_on_a_vt", at(nullptr, "wayland-1", nullptr, nullptr, "wayfire", true),
		{"wayfire", "console"}},
	// X11: the console behind it is left alone unless typra runs on a VT.
	{"x11", at(":0", nullptr, nullptr, nullptr, nullptr, false), {"X11"}},
	{"x11_from_a_vt", at(":0", nullptr, nullptr, nullptr, nullptr, true), {"X11", "console"}},
	{"x11_stale_sway_sock", at(":0", nullptr, nullptr, "/run/sway.sock", nullptr, false),
		{"X11"}},
	// Under Wayland, Xwayland takes its repeat from the compositor, which
	// here is none typra knows.
	{"xwayland", at(":0", "wayland-0", nullptr, nullptr, nullptr, false), {"Wayland"}},
	{"xwayland_on_a_vt", at(":0", "wayland-0", nullptr, nullptr, nullptr, true),
		{"Wayland", "console"}},
};

class choose_test : public testing::TestWithParam<environment> {};

TEST_P(choose_test, tries_the_right_targets)
{
	typra::session s = GetParam().s;
	// choose is given no array size and stops only at max_targets, so the array must hold at least
	// that many.
	const typra::target* chosen[16];
	const int n = typra::choose(s, typra::targets, typra::n_targets, chosen);
	std::vector<std::string> names;
	names.reserve(static_cast<size_t>(n));
	for (int i = 0; i < n; ++i)
		names.emplace_back(chosen[i]->name);
	EXPECT_EQ(names, GetParam().tried);
}

INSTANTIATE_TEST_SUITE_P(table, choose_test, testing::ValuesIn(environments),
	[](const testing::TestParamInfo<environment>& info) { return info.param.name; });

// The kinds alone decide, on a table of fake targets: a desktop whenever it
// is present; a fallback only when no target above it was taken; a target
// behind only beside one that was.
bool on_display(const typra::session& s)
{
	return s.display != nullptr;
}
bool on_wayland(const typra::session& s)
{
	return s.wayland_display != nullptr;
}
bool on_vt(const typra::session& s)
{
	return s.vt;
}
bool anywhere(const typra::session&)
{
	return true;
}
// Only fills the slot in the fakes below: choose asks whether a target is present and never
// applies it.
bool no_apply(const typra::session&, const typra::setting&, char*, size_t)
{
	return false;
}
// Each of these four has a present function, so choose asks that and doesn't look at signs.
const typra::target desktop_target = {"desktop", typra::kind::desktop, on_display, no_apply};
const typra::target standin_target = {"standin", typra::kind::fallback, on_wayland, no_apply};
const typra::target behind_target = {"behind", typra::kind::behind, on_vt, no_apply};
const typra::target last_target = {"last", typra::kind::fallback, anywhere, no_apply};
// The order is part of the test. behind_target has to follow the two targets it can stand behind,
// and last_target, present everywhere, shows whether anything above it was taken.
const typra::target* const kind_targets[] = {
	&desktop_target, &standin_target, &behind_target, &last_target};

struct kind_case {
	const char* name;
	bool display;
	bool wayland;
	bool vt;
	std::vector<std::string> taken;
};

// In vt_alone, behind_target is present but nothing has been taken when its turn comes, so it is
// passed over and last is chosen. In desktop_and_standin the desktop is already taken when the
// fallback is reached, so Wayland being there doesn't help it.
const kind_case kind_cases[] = {
	{"nothing", false, false, false, {"last"}},
	{"vt_alone", false, false, true, {"last"}},
	{"desktop", true, false, false, {"desktop"}},
	{"desktop_on_vt", true, false, true, {"desktop", "behind"}},
	{"standin", false, true, false, {"standin"}},
	{"standin_on_vt", false, true, true, {"standin", "behind"}},
	{"desktop_and_standin", true, true, false, {"desktop"}},
};

class kind_test : public testing::TestWithParam<kind_case> {};

TEST_P(kind_test, decides_which_targets_run)
{
	typra::session s{};
	s.display = GetParam().display ? ":0" : nullptr;
	s.wayland_display = GetParam().wayland ? "wayland-0" : nullptr;
	s.vt = GetParam().vt;
	const typra::target* chosen[typra::max_targets];
	// The 4 is the length of kind_targets and has to change with it.
	const int n = typra::choose(s, kind_targets, 4, chosen);
	std::vector<std::string> names;
	names.reserve(static_cast<size_t>(n));
	for (int i = 0; i < n; ++i)
		names.emplace_back(chosen[i]->name);
	EXPECT_EQ(names, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(table, kind_test, testing::ValuesIn(kind_cases),
	[](const testing::TestParamInfo<kind_case>& info) { return std::string(info.param.name); });

// Recording fake targets: each takes the setting or says why not.
std::vector<std::string> applied;

// Records the call before it answers, so applied also counts the targets that fail. The outcome is
// a template parameter because each target needs a function of its own with the same signature.
template <bool takes>
bool fake_apply(const typra::session&, const typra::setting& want, char* detail, size_t size)
{
	applied.push_back(std::to_string(want.delay) + "/" + std::to_string(want.period));
	// strncpy fills the rest with NULs, so these 21 characters are terminated in the 256 bytes
	// apply_all gives.
	if (!takes)
		std::strncpy(detail, "it said no; try again", size - 1);
	return takes;
}

bool always(const typra::session&)
{
	return true;
}

const typra::target yes1 = {"one", typra::kind::desktop, always, fake_apply<true>};
const typra::target yes2 = {"two", typra::kind::desktop, always, fake_apply<true>};
const typra::target no1 = {"three", typra::kind::fallback, always, fake_apply<false>};
const typra::target no2 = {"four", typra::kind::fallback, always, fake_apply<false>};

// Applies delay code 1 and rate code 0 to the chosen fakes and returns the line. The fakes leave
// user_store unset, so apply_all goes straight to the time left and the empty session is enough.
std::string run(const std::vector<const typra::target*>& chosen, size_t size = 1024)
{
	// Shared by the tests here, so each run starts it empty and a test sees only its own calls.
	applied.clear();
	// Filled with x so that a terminator apply_all didn't write can't be supplied by zeroed
	// memory.
	std::vector<char> line(size + 1, 'x');
	const size_t n = typra::apply_all(typra::session{}, typra::decode(0x0100), chosen.data(),
		static_cast<int>(chosen.size()), line.data(), size);
	EXPECT_EQ(std::strlen(line.data()), n);
	return std::string(line.data(), n);
}

TEST(apply_all, silent_when_every_target_took_it)
{
	EXPECT_EQ(run({&yes1, &yes2}), "");
	// The high byte 1 gives (1 + 1) * 250 = 500 ms, and rate code 0 gives (8 * 417 + 50) / 100 =
	// 33 ms.
	EXPECT_EQ(applied, (std::vector<std::string>{"500/33", "500/33"}));
}

TEST(apply_all, every_target_gets_the_setting_even_after_a_failure)
{
	// A success stands between two failures, so stopping at the first failure would leave one call
	// and stopping at the success two.
	run({&no1, &yes1, &no2});
	EXPECT_EQ(applied.size(), 3u);
}

TEST(apply_all, names_the_failed_with_causes_and_then_the_changed)
{
	// The chosen order holds within each group but not across them: one comes first in the list
	// and yet is named after four.
	EXPECT_EQ(run({&yes1, &no1, &yes2, &no2}),
		"typra: keyboard repeat not changed: three (it said no; try again); "
		"four (it said no; try again); changed: one, two\n");
	// With no target changed, the "changed:" part is left out altogether, since its text is only
	// written ahead of a name.
	EXPECT_EQ(
		run({&no1}), "typra: keyboard repeat not changed: three (it said no; try again)\n");
}

// The real targets' names with fake outcomes: what a user reads.
const typra::target x11_took = {"X11", typra::kind::desktop, always, fake_apply<true>};
const typra::target x11_failed = {"X11", typra::kind::desktop, always, fake_apply<false>};
const typra::target console_took = {"console", typra::kind::fallback, always, fake_apply<true>};
const typra::target console_failed = {"console", typra::kind::fallback, always, fake_apply<false>};

struct mixed {
	std::vector<const typra::target*> chosen;
	// The whole line with its newline, or empty when there is nothing to report.
	const char* line;
};

// The failed side comes first whatever its place in the list: X11 leads in the first row, console
// in the second.
const mixed mixed_cases[] = {
	{{&x11_failed, &console_took},
		"typra: keyboard repeat not changed: X11 (it said no; try again); changed: "
		"console\n"},
	{{&x11_took, &console_failed}, "typra: keyboard repeat not changed: console (it said "
				       "no; try again); changed: "
				       "X11\n"},
	{{&x11_failed, &console_failed}, "typra: keyboard repeat not changed: X11 (it said "
					 "no; try again); console (it "
					 "said no; try again)\n"},
	{{&x11_took, &console_took}, ""},
};

class mixed_test : public testing::TestWithParam<mixed> {};

TEST_P(mixed_test, mixed_outcomes_name_both_sides)
{
	const mixed& c = GetParam();
	EXPECT_EQ(run(c.chosen), c.line);
}

// mixed has no name field, so gtest numbers these cases.
INSTANTIATE_TEST_SUITE_P(table, mixed_test, testing::ValuesIn(mixed_cases));

TEST(apply_all, a_line_cut_to_fit_still_ends_there)
{
	// Of the 12 bytes, two are kept for the newline and the NUL, which leaves the ten characters
	// "typra: key".
	EXPECT_EQ(run({&no1}, 12), "typra: key\n");
}

// Puts line breaks and an escape sequence in the detail, as text passed on from another program
// might.
bool dirty_apply(const typra::session&, const typra::setting&, char* detail, size_t size)
{
	std::strncpy(detail, "the bus said: bad\n\x1b[2Jthing\r", size - 1);
	return false;
}

const typra::target dirty = {"dirty", typra::kind::desktop, always, dirty_apply};

TEST(apply_all, what_others_said_is_one_clean_line)
{
	// The newline and the carriage return each become a blank and the escape byte a question mark,
	// so the line can neither break nor steer the terminal.
	EXPECT_EQ(run({&dirty}),
		"typra: keyboard repeat not changed: dirty (the bus said: bad ?[2Jthing )\n");
}

// A target that waits out the rest of the run.
bool slow_apply(const typra::session&, const typra::setting&, char* detail, size_t size)
{
	applied.emplace_back("slow");
	// Sleeps a millisecond at a time until the run is over, so the targets after it find no time
	// left.
	while (typra::run_left() > 0)
		usleep(1000);
	std::strncpy(detail, "it waited", size - 1);
	return false;
}

const typra::target slow = {"slow", typra::kind::desktop, always, slow_apply};

TEST(apply_all, a_target_that_gets_no_time_left_is_named_and_not_tried)
{
	// 30 ms, all of which the first target waits out.
	typra::start_run(30);
	EXPECT_EQ(run({&slow, &yes1, &no1}),
		"typra: keyboard repeat not changed: slow (it waited); one (no time left); "
		"three (no time left)\n");
	// yes1 and no1 record themselves as soon as they are called, so their absence shows that
	// apply_all never called them.
	EXPECT_EQ(applied, (std::vector<std::string>{"slow"}));
	// The run's limit outlives this test; left in place, it would be spent for the tests that
	// follow.
	typra::stop_run();
}

}  // namespace

namespace {

// Every target that writes the session user's store, by name: in another
// user's session apply_all applies none of them, whatever each would do.
struct store {
	const typra::target* target;
	int first_ms;  // the run its first step needs (KDE keeps 200 ms to undo it)
};

// The times are short because nothing answers on the sandbox's sockets: a target that waits for a
// reply waits until its run ends.
const store user_stores[] = {{&typra::gnome_target, 50}, {&typra::phosh_target, 50},
	{&typra::kde_target, 1000}, {&typra::cinnamon_target, 50}, {&typra::mate_target, 50},
	{&typra::xfce_target, 50}, {&typra::lxqt_target, 50}, {&typra::sway_target, 50},
	{&typra::labwc_target, 50}};

// A listening socket at path, not accepting: a connection shows as pending.
int listening(const std::string& path)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	// The address was zeroed and the last byte is left alone, so the path stays terminated.
	std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
	// Non-blocking, so that the accept in connected returns at once when nobody came. A client's
	// connect succeeds as soon as the backlog has room, without an accept. The caller owns the
	// descriptor and gets -1 on failure.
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

// Takes one pending connection off the socket, so a second call asks about the next one.
bool connected(int fd)
{
	const int c = accept(fd, nullptr, nullptr);
	// Only an empty queue counts as no connection. A descriptor of -1 fails with EBADF and gives
	// true, which makes a test that expects no connection fail instead of passing unnoticed.
	if (c < 0)
		return errno != EAGAIN && errno != EWOULDBLOCK;
	close(c);
	return true;
}

// The names under dir, at any depth.
void entries(const std::string& dir, std::vector<std::string>& found)
{
	// This also fails on a plain file, which is what ends the recursion there.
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
		// A folder goes in before its contents; the sandbox's cleanup relies on that order.
		found.push_back(path);
		entries(path, found);
	}
	closedir(d);
}

// The variables the targets read, pointed into a folder of the test's own.
class sandbox {
public:
	std::string root;
	int bus = -1;
	int sway = -1;
	int wayland = -1;  // what labwc asks first: who serves it

	sandbox()
	{
		// A writable array, as mkdtemp puts the chosen name over the X characters.
		char dir[] = "/tmp/typra-storesXXXXXX";
		root = mkdtemp(dir) ? dir : "";
		for (const char* sub : {"/home", "/config", "/run"})
			mkdir((root + sub).c_str(), 0700);
		// The sockets are under /run, apart from /home and /config, so those two stay empty until
		// a target writes there.
		bus = listening(root + "/run/bus");
		sway = listening(root + "/run/sway.sock");
		wayland = listening(root + "/run/wayland-0");
		keep("HOME", root + "/home");
		keep("XDG_CONFIG_HOME", root + "/config");
		keep("XDG_RUNTIME_DIR", root + "/run");
		keep("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/run/bus");
		keep("SWAYSOCK", root + "/run/sway.sock");
		// Unset, as values inherited from the desktop the tests run on could lead a target to that
		// desktop.
		for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "LABWC_PID"})
			keep(name, nullptr);
	}
	~sandbox()
	{
		// Backwards, so that a name kept twice would end up with the value it had first.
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
		// Backwards through a list that has each folder before its contents, so a folder is empty
		// when its turn comes. unlink refuses a folder, and rmdir then removes it.
		for (auto it = all.rbegin(); it != all.rend(); ++it)
			if (unlink(it->c_str()) != 0)
				rmdir(it->c_str());
		rmdir(root.c_str());
	}
	// A copy would close the same sockets and restore the environment a second time.
	sandbox(const sandbox&) = delete;
	sandbox& operator=(const sandbox&) = delete;

private:
	struct variable {
		const char* name;
		// Tells a variable that was not set from one set to an empty string; the first must be
		// unset again.
		bool set;
		std::string value;
	};
	std::vector<variable> saved_;

	void keep(const char* name, const std::string& value) { keep(name, value.c_str()); }
	// Saves the present value, then sets the new one, or unsets the variable when value is null. A
	// literal nullptr picks this overload, as the conversion to a pointer ranks ahead of one to
	// std::string.
	void keep(const char* name, const char* value)
	{
		const char* was = std::getenv(name);
		// The old value is copied because setenv may invalidate what getenv returned.
		saved_.push_back({name, was != nullptr, was ? was : ""});
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
};

class user_store_test : public testing::TestWithParam<store> {};

TEST_P(user_store_test, nothing_written_in_another_user_session)
{
	const typra::target& t = *GetParam().target;
	// Without this flag apply_all would not ask foreign_session about the target at all.
	EXPECT_TRUE(t.user_store);
	sandbox box;
	ASSERT_GE(box.bus, 0);
	ASSERT_GE(box.sway, 0);
	typra::session s{};
	known().into(s);
	s.desktops = bit(t);
	// getenv points into the environment, so the sandbox has to be set up before this and outlive
	// the use of s.
	s.sway_sock = std::getenv("SWAYSOCK");
	s.runtime_dir = std::getenv("XDG_RUNTIME_DIR");
	s.wayland_display = "wayland-0";
	s.current_desktop = "GNOME";
	s.owner = 1001;
	s.owner_name = "bob";
	// Handed straight to apply_all without choose, so the target's turn comes whatever else the
	// session would select.
	const typra::target* chosen[] = {&t};
	char line[512] = "";
	typra::start_run(300);  // what a target that did try would wait
	const size_t n = typra::apply_all(s, typra::decode(0x0100), chosen, 1, line, sizeof line);
	typra::stop_run();
	// The cause in parentheses comes from foreign_session, and there is no "changed:" part because
	// the only target was refused.
	EXPECT_EQ(std::string(line, n), std::string("typra: keyboard repeat not changed: ") +
						t.name +
						" (the session belongs to bob; run typra as bob, "
						"without sudo)\n");
	// A connection leaves no file behind, so the sockets are asked separately from the folders
	// below.
	EXPECT_FALSE(connected(box.bus)) << "the session bus";
	EXPECT_FALSE(connected(box.sway)) << "sway's socket";
	EXPECT_FALSE(connected(box.wayland)) << "the Wayland socket";
	std::vector<std::string> written;
	// The run folder is left out, since it holds the sandbox's own sockets and is never empty.
	entries(box.root + "/home", written);
	entries(box.root + "/config", written);
	EXPECT_EQ(written, std::vector<std::string>{});
}

// Covers both tests of this suite, also the one defined after it, as gtest combines them when the
// program starts.
INSTANTIATE_TEST_SUITE_P(targets, user_store_test, testing::ValuesIn(user_stores),
	[](const testing::TestParamInfo<store>& info) {
		// Cut at the first blank, which a test name can't hold: "KDE Plasma" becomes KDE.
		std::string name;
		for (const char* p = info.param.target->name; *p && *p != ' '; ++p)
			name += *p;
		return name;
	});

// The same session of the user's own: each target does try its store (a
// test above that nothing tried would pass for nothing).
TEST_P(user_store_test, tried_in_the_session_of_its_own)
{
	const typra::target& t = *GetParam().target;
	sandbox box;
	typra::session s{};
	known().into(s);
	s.desktops = bit(t);
	s.sway_sock = std::getenv("SWAYSOCK");
	s.runtime_dir = std::getenv("XDG_RUNTIME_DIR");
	s.wayland_display = "wayland-0";
	const typra::target* chosen[] = {&t};
	char line[512] = "";
	typra::start_run(GetParam().first_ms);
	// The outcome is not checked, as nobody answers on the sockets; what counts is that the target
	// tried.
	typra::apply_all(s, typra::decode(0x0100), chosen, 1, line, sizeof line);
	typra::stop_run();
	std::vector<std::string> written;
	entries(box.root + "/config", written);
	const bool bus = connected(box.bus);
	const bool sway = connected(box.sway);
	const bool wayland = connected(box.wayland);
	// One trace is enough, because the targets keep their settings in different places: behind a
	// socket or in a file. The line is printed on failure for the cause the target gave.
	EXPECT_TRUE(bus || sway || wayland || !written.empty()) << line;
}

// A target that took it but names a place it did not reach: a line all
// the same, that place first, the target among the changed.
bool noted_apply(const typra::session&, const typra::setting&, char* detail, size_t size)
{
	std::strncpy(
		detail, "the graphical session on tty7 (in graphics mode; run it there)", size - 1);
	// Success together with a detail: apply_all then prints the detail without the target's name
	// in front and lists the target as changed.
	return true;
}

const typra::target noted = {"console", typra::kind::fallback, always, noted_apply};

TEST(apply_all, a_place_a_target_not_reached_is_named_as_not_changed)
{
	EXPECT_EQ(run({&noted}), "typra: keyboard repeat not changed: the graphical session on "
				 "tty7 (in graphics mode; run it there); changed: console\n");
	// apply_all puts the parentheses around the cause of three, while those after tty7 are part of
	// the detail itself.
	EXPECT_EQ(run({&no1, &noted}),
		"typra: keyboard repeat not changed: three (it said no; try again); the "
		"graphical session on tty7 (in graphics mode; run it there); changed: console\n");
}

}  // namespace
