/*
 * Runs read_session against invented systems and checks which desktop, socket and owner it settles
 * on, then tests the parsing of bus addresses and of wayland-N names. The table's rows are loaded
 * into a fake_session, which answers for the environment, sockets, processes and user names, so
 * they need no real desktop. The last test drives system_session instead, over a temporary
 * directory holding real sockets. Rows are filled by position, inputs before expectations, so a
 * field added or moved in a struct shifts its whole table.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "linux/io/dbusaddress.h"
#include "linux/session/desktop.h"
#include "linux/session/sessionio.h"
#include "linux/session/sessioniofake.h"
#include "linux/targets/cinnamon/cinnamon.h"
#include "linux/targets/gnome/gnome.h"
#include "linux/targets/kde/kde.h"
#include "linux/targets/labwc/labwc.h"
#include "linux/targets/lxde/lxde.h"
#include "linux/targets/lxqt/lxqt.h"
#include "linux/targets/mate/mate.h"
#include "linux/targets/sway/sway.h"
#include "linux/targets/xfce/xfce.h"
#include "tests/fakes/desktops.h"

namespace {

using listener = fake_session::listener;

const char* const alice = "/run/user/1000";
// A listener is a pid, a uid and a comm name. In the rows below a pid of -1 marks a socket file
// that nobody answers on any more.
const listener mutter = {10, 1000, "mutter"};
const listener kwin = {11, 1000, "kwin_wayland"};
// The pid is part of the IPC socket's name in the rows, sway-ipc.1000.14.sock, so the two have to
// change together.
const listener sway = {14, 1000, "sway"};
const listener alice_x = {20, 1000, "Xwayland"};
// With uid 0 it never makes root the owner: find_owner counts an X server's uid only when it is
// above 0.
const listener root_x = {21, 0, "Xorg"};
const listener alice_bus = {30, 1000, "dbus-daemon"};

// A system, and the session read_session makes of it.
struct system {
	const char* name;
	// The user typra runs as. It decides which sockets find_wayland accepts and which uids
	// find_owner skips as the user's own.
	unsigned uid;
	std::map<std::string, std::string> vars;
	// Path to server. A leading @ marks an abstract name, which is a different socket from the
	// file of the same path.
	std::map<std::string, listener> sockets;
	std::vector<std::string> listed;  // in the runtime dir
	// The desktops the fake reports on the session bus; it matters only off Wayland and with no
	// session process found.
	unsigned bus;
	// what read_session found
	unsigned desktops;
	// A given WAYLAND_DISPLAY stays as written, such as wayland-0, while a socket found by
	// scanning is a full path, such as /run/user/1000/wayland-0.
	const char* wayland;  // "" for none
	// -1 when nobody but the user turns up, and also when no desktop was found, as the owner is
	// then not looked for. In sudo_bare_x11 alice serves the X socket, yet desktops is 0 and the
	// owner stays -1. In sudo_in_x11_with_root_xorg the X server's uid 0 is dropped and SUDO_UID
	// gives 1000.
	int owner;
	// 0 whenever there is a wayland_display, given or found, or a running session process;
	// otherwise 1, even if the bus has nothing to tell.
	int bus_asked;
	const char* owner_name;                // "" for none
	const char* sway_sock = nullptr;       // "" for none; null: not asked
	// Looked up by the pid in a variable. In the lxsession row _LXSESSION_PID is 40, process 40 is
	// called lxsession and belongs to uid 1000, so LXDE wins over the GNOME in
	// XDG_CURRENT_DESKTOP. Change its uid to 1001 or its name to bash, as the next rows do, and
	// the variable decides again.
	std::vector<listener> processes = {};  // besides the sockets' servers
};

// googletest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const system& row, std::ostream* os)
{
	*os << row.name;
}

const unsigned gnome = bit(typra::gnome_target);
const unsigned kde = bit(typra::kde_target);

// Two neighbouring rows show how sway is matched. In ssh_sway, wayland-1 is served by pid 14 of
// uid 1000, which gives the path sway-ipc.1000.14.sock; pid 14 answers there too, so sway_sock is
// set and sway is the desktop. In ssh_sway_ipc_of_another, pid 15 answers on that path, sway_sock
// stays null and find_desktops returns 0, although the compositor's name is known.
const system systems[] = {
	// A shell with only XDG_RUNTIME_DIR (ssh): the user's own live socket.
	{"ssh", 1000, {{"XDG_RUNTIME_DIR", alice}}, {{"/run/user/1000/wayland-0", mutter}},
		{"wayland-0"}, 0, gnome, "/run/user/1000/wayland-0", -1, 0, ""},
	{"ssh_no_runtime_dir", 1000, {}, {{"/run/user/1000/wayland-0", mutter}}, {"wayland-0"}, 0,
		gnome, "/run/user/1000/wayland-0", -1, 0, ""},
	{"ssh_stale_socket", 1000, {{"XDG_RUNTIME_DIR", alice}},
		{{"/run/user/1000/wayland-0", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-1", kwin}},
		{"wayland-0", "wayland-1"}, 0, kde, "/run/user/1000/wayland-1", -1, 0, ""},
	// Several live: the lowest number, not the first name (wayland-10 sorts
	// before wayland-2).
	{"ssh_lowest_number", 1000, {{"XDG_RUNTIME_DIR", alice}},
		{{"/run/user/1000/wayland-10", mutter}, {"/run/user/1000/wayland-2", kwin}},
		{"wayland-10", "wayland-2"}, 0, kde, "/run/user/1000/wayland-2", -1, 0, ""},
	// Every one is tried, however many stale ones come first.
	{"ssh_live_behind_stale", 1000, {{"XDG_RUNTIME_DIR", alice}},
		{{"/run/user/1000/wayland-0", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-1", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-2", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-3", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-4", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-5", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-6", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-7", {-1, 0, nullptr}},
			{"/run/user/1000/wayland-8", kwin}},
		{"wayland-0", "wayland-1", "wayland-2", "wayland-3", "wayland-4", "wayland-5",
			"wayland-6", "wayland-7", "wayland-8"},
		0, kde, "/run/user/1000/wayland-8", -1, 0, ""},
	{"ssh_sway", 1000, {{"XDG_RUNTIME_DIR", alice}},
		{{"/run/user/1000/wayland-1", sway},
			{"/run/user/1000/sway-ipc.1000.14.sock", sway}},
		{"wayland-1"}, 0, bit(typra::sway_target), "/run/user/1000/wayland-1", -1, 0, "",
		"/run/user/1000/sway-ipc.1000.14.sock"},
	// SWAYSOCK given is the user's word, beside the sway found.
	{"ssh_sway_sock_given", 1000, {{"XDG_RUNTIME_DIR", alice}, {"SWAYSOCK", "/tmp/sway.sock"}},
		{{"/run/user/1000/wayland-1", sway},
			{"/run/user/1000/sway-ipc.1000.14.sock", sway}},
		{"wayland-1"}, 0, bit(typra::sway_target), "/run/user/1000/wayland-1", -1, 0, "",
		"/tmp/sway.sock"},
	{"ssh_sway_ipc_of_another", 1000, {{"XDG_RUNTIME_DIR", alice}},
		{{"/run/user/1000/wayland-1", sway},
			{"/run/user/1000/sway-ipc.1000.14.sock", {15, 1000, "sway"}}},
		{"wayland-1"}, 0, 0, "/run/user/1000/wayland-1", -1, 0, ""},
	{"ssh_another_users", 1000, {{"XDG_RUNTIME_DIR", alice}},
		{{"/run/user/1000/wayland-0", {12, 1001, "mutter"}}}, {"wayland-0"}, 0, 0, "", -1,
		1, ""},
	{"ssh_x11_desktop_by_bus", 1000, {{"XDG_RUNTIME_DIR", alice}},
		{{"/run/user/1000/bus", alice_bus}}, {}, bit(typra::xfce_target),
		bit(typra::xfce_target), "", -1, 1, ""},
	// Another user's session: the owner from the sockets, not from SUDO_USER.
	{"su_in_wayland", 0,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-0"},
			{"XDG_CURRENT_DESKTOP", "GNOME"}},
		{{"/run/user/1000/wayland-0", mutter}}, {}, 0, gnome, "wayland-0", 1000, 0,
		"alice"},
	{"sudo_in_gnome_wayland", 0, {{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
		{{"/tmp/.X11-unix/X0", alice_x}}, {}, 0, gnome, "", 1000, 1, "alice"},
	{"sudo_abstract_x_only", 0, {{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
		{{"@/tmp/.X11-unix/X0", alice_x}}, {}, 0, gnome, "", 1000, 1, "alice"},
	{"su_in_x11_with_root_xorg", 0,
		{{"DISPLAY", ":0.0"}, {"XDG_CURRENT_DESKTOP", "KDE"},
			{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus,guid=1"}},
		{{"/tmp/.X11-unix/X0", root_x}, {"/run/user/1000/bus", alice_bus}}, {}, 0, kde, "",
		1000, 1, "alice"},
	{"su_with_an_abstract_bus", 0,
		{{"XDG_CURRENT_DESKTOP", "KDE"},
			{"DBUS_SESSION_BUS_ADDRESS", "unix:abstract=/tmp/dbus-a"}},
		{{"@/tmp/dbus-a", alice_bus}}, {}, 0, kde, "", 1000, 1, "alice"},
	// Xorg as root and no bus: sudo's own record of who ran it.
	{"sudo_in_x11_with_root_xorg", 0,
		{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"SUDO_UID", "1000"}},
		{{"/tmp/.X11-unix/X0", root_x}}, {}, 0, kde, "", 1000, 1, "alice"},
	{"sudo_uid_bad_number", 0,
		{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"SUDO_UID", "10x"}},
		{{"/tmp/.X11-unix/X0", root_x}}, {}, 0, kde, "", -1, 1, ""},
	{"sudo_to_self", 0, {{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"SUDO_UID", "0"}},
		{{"/tmp/.X11-unix/X0", root_x}}, {}, 0, kde, "", -1, 1, ""},
	{"owner_not_in_passwd", 0, {{"DISPLAY", "unix:5"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
		{{"/tmp/.X11-unix/X5", {22, 4242, "Xwayland"}}}, {}, 0, gnome, "", 4242, 1, ""},
	// On Wayland the X socket is not touched (it may start Xwayland).
	{"wayland_not_x", 1000,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
		{{"/run/user/1000/wayland-0", mutter}, {"/tmp/.X11-unix/X0", {23, 1001, "mutter"}}},
		{}, 0, gnome, "wayland-0", -1, 0, ""},
	// The user's own sessions.
	{"own_wayland", 1000,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-0"},
			{"XDG_CURRENT_DESKTOP", "gnome"}},
		{{"/run/user/1000/wayland-0", mutter}, {"/run/user/1000/bus", alice_bus}}, {}, 0,
		gnome, "wayland-0", -1, 0, ""},
	{"root_xorg", 1000, {{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
		{{"/tmp/.X11-unix/X0", root_x}}, {}, 0, gnome, "", -1, 1, ""},
	// An X11 session stays one, though the runtime dir holds the user's
	// live Wayland socket too.
	{"x11_beside_wayland", 1000,
		{{"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", alice}, {"XDG_CURRENT_DESKTOP", "XFCE"}},
		{{"/tmp/.X11-unix/X0", alice_x}, {"/run/user/1000/wayland-0", mutter}},
		{"wayland-0"}, 0, bit(typra::xfce_target), "", -1, 1, "", ""},
	{"x11_by_bus", 1000, {{"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", alice}},
		{{"/tmp/.X11-unix/X0", alice_x}, {"/run/user/1000/bus", alice_bus}}, {}, kde, kde,
		"", -1, 1, ""},
	// su into another's session: its runtime dir shows whose it is, though
	// none of its sockets can be reached from here (0700).
	{"su_in_kde_unreachable", 1001,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-0"},
			{"XDG_CURRENT_DESKTOP", "KDE"},
			{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}},
		{}, {}, 0, kde, "wayland-0", 1000, 0, "alice"},
	{"su_in_x11_unreachable", 1001,
		{{"XDG_RUNTIME_DIR", alice}, {"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "XFCE"}},
		{}, {}, 0, bit(typra::xfce_target), "", 1000, 1, "alice"},
	{"own_runtime_dir", 1000,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-0"},
			{"XDG_CURRENT_DESKTOP", "KDE"}},
		{}, {}, 0, kde, "wayland-0", -1, 0, ""},
	// X11: the desktop whose service is on the bus, whatever the variable.
	{"xfce_named_gnome", 1000,
		{{"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", alice}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
		{{"/tmp/.X11-unix/X0", root_x}, {"/run/user/1000/bus", alice_bus}}, {},
		bit(typra::xfce_target), bit(typra::xfce_target), "", -1, 1, ""},
	// sway serving WAYLAND_DISPLAY, SWAYSOCK not given: its socket by its pid.
	{"sway_without_sway_sock", 1000,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-1"}},
		{{"/run/user/1000/wayland-1", sway}, {"/run/user/1000/sway-ipc.1000.14.sock", sway},
			{"/run/user/1000/sway-ipc.1000.15.sock", {15, 1000, "sway"}}},
		{}, 0, bit(typra::sway_target), "wayland-1", -1, 0, "",
		"/run/user/1000/sway-ipc.1000.14.sock"},
	{"sway_ipc_of_another_by_pid", 1000,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-1"}},
		{{"/run/user/1000/wayland-1", sway},
			{"/run/user/1000/sway-ipc.1000.14.sock", {15, 1000, "sway"}}},
		{}, 0, 0, "wayland-1", -1, 0, "", ""},
	{"sway_sock_given_beside_wayland", 1000,
		{{"XDG_RUNTIME_DIR", alice}, {"WAYLAND_DISPLAY", "wayland-1"},
			{"SWAYSOCK", "/tmp/s.sock"}},
		{{"/run/user/1000/wayland-1", sway},
			{"/run/user/1000/sway-ipc.1000.14.sock", sway}},
		{}, 0, bit(typra::sway_target), "wayland-1", -1, 0, "", "/tmp/s.sock"},
	// A bare X server keeps no user's files: no owner asked for.
	{"sudo_bare_x11", 0, {{"DISPLAY", ":0"}}, {{"/tmp/.X11-unix/X0", alice_x}}, {}, 0, 0, "",
		-1, 1, ""},
	// lxsession by the pid it gives its children: its own, live, this user's,
	// decides before the bus is asked; without it the bus is asked as ever.
	{"lxsession", 1000,
		{{"DISPLAY", ":0"}, {"_LXSESSION_PID", "40"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, {},
		{}, 0, bit(typra::lxde_target), "", -1, 0, "", nullptr, {{40, 1000, "lxsession"}}},
	{"lxsession_of_another", 1000,
		{{"DISPLAY", ":0"}, {"_LXSESSION_PID", "40"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, {},
		{}, 0, gnome, "", -1, 1, "", nullptr, {{40, 1001, "lxsession"}}},
	{"lxsession_pid_reused", 1000,
		{{"DISPLAY", ":0"}, {"_LXSESSION_PID", "40"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, {},
		{}, 0, gnome, "", -1, 1, "", nullptr, {{40, 1000, "bash"}}},
	{"lxsession_gone", 1000,
		{{"DISPLAY", ":0"}, {"_LXSESSION_PID", "40"}, {"XDG_CURRENT_DESKTOP", "LXDE"}}, {},
		{}, 0, bit(typra::lxde_target), "", -1, 1, ""},
	{"lxsession_pid_not_a_number", 1000, {{"DISPLAY", ":0"}, {"_LXSESSION_PID", "40x"}}, {}, {},
		0, 0, "", -1, 1, "", nullptr, {{40, 1000, "lxsession"}}},
	// A remote display has no local socket to ask.
	{"remote_x11", 0, {{"DISPLAY", "host:0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
		{{"/tmp/.X11-unix/X0", alice_x}}, {}, 0, gnome, "", -1, 1, ""},
};

class read_session_test : public testing::TestWithParam<system> {};

TEST_P(read_session_test, finds_the_desktop_and_its_owner)
{
	const system& row = GetParam();
	fake_session io;
	io.self = row.uid;
	io.vars = row.vars;
	io.sockets = row.sockets;
	// What a scan of the runtime dir sees, apart from sockets, which says who answers. The scan
	// runs only when neither WAYLAND_DISPLAY nor DISPLAY is set, so most rows with either leave
	// this empty.
	io.listed = row.listed;
	io.bus = row.bus;
	// Who owns each runtime dir. This is what gives owner 1000 in su_in_kde_unreachable, where uid
	// 1001 runs with alice's dir and no socket answers.
	io.dirs = {{"/run/user/1000", 1000}, {"/run/user/1001", 1001}, {"/run/user/0", 0}};
	io.processes = row.processes;
	// Uid 4242 is left out on purpose: owner_not_in_passwd expects the number as owner and no
	// owner_name.
	io.users = {{0, "root"}, {1000, "alice"}};
	const typra::session s = typra::read_session(io, known().list, known().n);
	EXPECT_EQ(s.desktops, row.desktops);
	// EXPECT_STREQ treats null and an empty string as different, so null is turned into the ""
	// that the table uses for none.
	EXPECT_STREQ(s.wayland_display ? s.wayland_display : "", row.wayland);
	EXPECT_EQ(s.owner, row.owner);
	EXPECT_STREQ(s.owner_name ? s.owner_name : "", row.owner_name);
	// Catches a needless bus query, which the resulting desktops alone would not show.
	EXPECT_EQ(io.bus_asked, row.bus_asked);
	// A null column skips the check, while "" requires that no sway socket was found.
	if (row.sway_sock) {
		EXPECT_STREQ(s.sway_sock ? s.sway_sock : "", row.sway_sock);
	}
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(table, read_session_test, testing::ValuesIn(systems),
	[](const testing::TestParamInfo<system>& info) { return info.param.name; });

TEST(read_session, the_servers_names_for_the_diagnostic_and_the_x11_target)
{
	fake_session io;
	io.self = 0;
	io.vars = {{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}};
	// Only the file socket exists here. find_owner tries @/tmp/.X11-unix/X0 first, gets no answer,
	// and then skips the @ to reach this one.
	io.sockets = {{"/tmp/.X11-unix/X0", alice_x}};
	const typra::session s = typra::read_session(io, known().list, known().n);
	// x_owner is the server's uid whoever typra runs as, unlike owner, which leaves out the user's
	// own uid.
	EXPECT_EQ(s.x_owner, 1000);
	EXPECT_STREQ(s.xserver, "Xwayland");

	fake_session ssh;
	// With neither display variable set, read_session has to scan the runtime dir. The socket
	// counts because its server's uid, 1000, is also what this fake reports as the user.
	ssh.vars = {{"XDG_RUNTIME_DIR", alice}};
	ssh.sockets = {{"/run/user/1000/wayland-0", {13, 1000, "weston"}}};
	ssh.listed = {"wayland-0"};
	// read_session keeps names in static buffers that a later call may overwrite, so s is checked
	// before this second call.
	const typra::session found = typra::read_session(ssh, known().list, known().n);
	EXPECT_TRUE(found.found_wayland);
	EXPECT_STREQ(found.compositor, "weston");
	// A compositor that was identified but matches no known desktop gives none at all; its name is
	// still kept for the diagnostic.
	EXPECT_EQ(found.desktops, 0u);
}

}  // namespace

namespace {

// DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR -> the socket whose owner counts.
struct address {
	const char* address;
	const char* runtime_dir;
	// Written as peer() takes it, with a leading @ for an abstract name.
	const char* socket;  // null: none
};

// Both fields may be null, and streaming a null char pointer is undefined, hence the dashes.
void PrintTo(const address& row, std::ostream* os)
{
	*os << (row.address ? row.address : "-") << " "
	    << (row.runtime_dir ? row.runtime_dir : "-");
}

// The first usable unix entry is taken: the tcp one before /b is passed over, the guid is dropped
// and %20 becomes a space. The runtime dir's bus is used only when no address is given at all, so
// a lone tcp address with /r yields no socket, while a null address with /run/user/7 yields
// /run/user/7/bus.
const address addresses[] = {
	{"unix:path=/run/user/1000/bus", nullptr, "/run/user/1000/bus"},
	{"unix:abstract=/tmp/dbus-x,guid=1", "/r", "@/tmp/dbus-x"},
	{"tcp:host=h,port=1;unix:path=/b", nullptr, "/b"},
	{"unix:path=/a%20b", nullptr, "/a b"},
	{nullptr, "/run/user/7", "/run/user/7/bus"},
	{"tcp:host=h,port=1", "/r", nullptr},
	{nullptr, nullptr, nullptr},
};

class bus_socket_test : public testing::TestWithParam<address> {};

TEST_P(bus_socket_test, as_dbus_exchange_connects)
{
	const address& row = GetParam();
	char name[108] = "";
	const bool found = typra::bus_socket(row.address, row.runtime_dir, name, sizeof name);
	EXPECT_EQ(found, row.socket != nullptr);
	// Two nulls compare equal, so a row without a socket passes here when nothing was found, and
	// name is not read.
	EXPECT_STREQ(found ? name : nullptr, row.socket);
}

// No name generator here, so the tests are numbered by row; addresses hold characters that a test
// name can't.
INSTANTIATE_TEST_SUITE_P(table, bus_socket_test, testing::ValuesIn(addresses));

}  // namespace

namespace {

// A runtime dir's entry -> the N read_session tries it as.
struct named {
	const char* name;
	// -1 can't clash with a real socket, as their numbers start at 0.
	long n;  // -1: not a Wayland socket's name
};

// find_wayland builds the path again from the number, so a name has to survive the round trip:
// wayland-01 would come back as wayland-1, another socket. Nine digits are accepted and ten
// refused, which keeps the value within an int.
const named names[] = {
	{"wayland-0", 0},
	{"wayland-12", 12},
	{"wayland-999999999", 999999999},
	{"wayland-1234567890", -1},
	{"wayland-", -1},
	{"wayland-01", -1},
	{"wayland-0.lock", -1},
	{"wayland--1", -1},
	{"wayland-x", -1},
	{"xwayland-1", -1},
};

TEST(wayland_number, as_the_compositor_named_it)
{
	for (const named& c : names)
		EXPECT_EQ(typra::wayland_number(c.name), c.n) << c.name;
}

// The real dir: sockets by number, files and lock files passed by.
TEST(system_session, next_wayland_goes_up_through_the_sockets)
{
	// An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
	// X's.
	char dir[] = "/tmp/typra-waylandXXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string d = dir;
	std::vector<int> fds;
	// Created out of order, so ascending results can't come from creation order; wayland-01 is a
	// real socket that must be passed over for its name alone.
	for (const char* name : {"wayland-10", "wayland-2", "wayland-01"}) {
		// Zeroed, so the path copied in below keeps a terminating NUL.
		sockaddr_un addr{};
		addr.sun_family = AF_UNIX;
		const std::string path = d + "/" + name;
		std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
		const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		ASSERT_GE(fd, 0);
		// bind() creates the socket file, and that is enough here: nothing listens, since
		// next_wayland goes by the directory and does not connect.
		ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0)
			<< path;
		fds.push_back(fd);
	}
	// wayland-3 has a valid name but is a plain file. If names alone counted, the step after 2
	// would give 3 instead of 10.
	for (const char* name : {"wayland-0.lock", "wayland-3"})
		ASSERT_TRUE(std::ofstream(d + "/" + name).good()) << name;
	typra::system_session io;
	// The same walk as in find_wayland: start at -1, pass the last result back in, stop at -1.
	// Each call gives the lowest number above the one passed.
	EXPECT_EQ(io.next_wayland(dir, -1), 2);
	EXPECT_EQ(io.next_wayland(dir, 2), 10);
	EXPECT_EQ(io.next_wayland(dir, 10), -1);
	// A directory that does not exist ends the walk like an empty one.
	EXPECT_EQ(io.next_wayland((d + "/none").c_str(), -1), -1);
	for (const int fd : fds)
		close(fd);
	// Closing a bound socket leaves its file behind, and rmdir removes only an empty directory, so
	// every name created above has to be listed here.
	for (const char* name :
		{"wayland-10", "wayland-2", "wayland-01", "wayland-0.lock", "wayland-3"})
		unlink((d + "/" + name).c_str());
	rmdir(dir);
}

}  // namespace
