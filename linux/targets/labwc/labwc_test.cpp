/*
 * Runs labwc_apply() and labwc_args() through two tables of cases. An apply case starts from one
 * working session in a fake_labwc, changes it with its setup, then asks for rate 30 and delay 500.
 * The result, the detail line, the paths handed to rewrite() and the pids told to reload are
 * compared with the row, and on success the written file is parsed again for both numbers. An
 * argument case turns a list of words into a NUL-separated command line and compares the file and
 * directory found in it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "kbdservice/setting.h"
#include "linux/io/rewrite.h"
#include "linux/session/session.h"
#include "linux/targets/labwc/labwc.h"
#include "linux/targets/labwc/labwcargs.h"
#include "linux/targets/labwc/labwciofake.h"
#include "linux/targets/labwc/rcxml.h"

namespace {

using typra::rewritten;

// Has to equal the runtime_dir and wayland_display set in apply_test joined by a slash: the fake
// looks sockets up by exact path and refuses the connection for a path it doesn't hold.
const char* const socket = "/run/user/1000/wayland-1";
const char* const user_rc = "/home/u/.config/labwc/rc.xml";
const char* const system_rc = "/etc/xdg/labwc/rc.xml";
const std::string systems = "<labwc_config><theme><name>System</name></theme></labwc_config>";

// The last argument gets its NUL too, since labwc_args() refuses a buffer that doesn't end in one.
// {"labwc", "-C", "/d"} becomes 6 + 3 + 3 = 12 bytes.
std::string args(const std::vector<std::string>& argv)
{
	std::string out;
	for (const std::string& a : argv)
		out += a + '\0';
	return out;
}

// The owner here is the user reported for the socket's peer, kept apart from the owner in procs.
// Two cases change one of them each, and either alone must make labwc_apply() refuse. A pid of 0
// is a server that can't be seen.
void serve(fake_labwc& io, int pid, unsigned owner)
{
	io.sockets[socket] = fake_labwc::server{pid, owner};
}

// labwc (pid 42) started with these arguments.
template <typename... A> void started(fake_labwc& io, const A&... a)
{
	// Replaces the arguments only; the name and owner stay as session() set them, so session() has
	// to run first.
	io.procs[42].args = args(std::vector<std::string>{"labwc", a...});
}

// A labwc of user 1000 (pid 42, started bare) serving the socket, and the
// system's rc.xml.
void session(fake_labwc& io)
{
	io.vars["HOME"] = "/home/u";
	io.procs[42] = {"labwc", 1000, args({"labwc"})};
	serve(io, 42, 1000);
	// Goes into files, not user: by default the user has no rc.xml and the edit has to start from
	// this one.
	io.files[system_rc] = systems;
}

struct apply_case {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	// Runs after session(), so it can override or remove what that set up.
	std::function<void(fake_labwc&)> setup;
	bool ok;
	const char* detail;   // in the line, when not ok
	// An attempt counts: the fake notes the path before the edit, so a malformed file that is
	// refused and left alone is still named here.
	const char* written;  // the file rewritten, or null for none
	// True when the reload was asked for, even if asking failed, as in reload_fails.
	bool reloaded;        // pid 42 told
	// Null for no further check; looked at only when ok is true.
	const char* holds;    // more that the written file holds
};

const apply_case apply_cases[] = {
	{"from_the_systems_file", [](fake_labwc&) {}, true, "", user_rc, true,
		"<name>System</name>"},
	{"users_own_file",
		[](fake_labwc& io) {
			// The element unrelated to the keyboard has to survive the edit.
			io.user[user_rc] = "<labwc_config><gap>4</gap></labwc_config>";
		},
		true, "", user_rc, true, "<gap>4</gap>"},
	// LABWC_PID is not followed: only the socket's server is told.
	{"labwc_pid_another_process_of_mine",
		[](fake_labwc& io) {
			io.procs[7] = {"labwc", 1000, args({"labwc"})};
			io.vars["LABWC_PID"] = "7";
		},
		true, "", user_rc, true, nullptr},
	{"labwc_pid_another_users",
		[](fake_labwc& io) {
			io.procs[8] = {"labwc", 1001, args({"labwc"})};
			io.vars["LABWC_PID"] = "8";
		},
		true, "", user_rc, true, nullptr},
	{"another_users_labwc", [](fake_labwc& io) { serve(io, 42, 1001); }, false,
		"served by user 1001", nullptr, false, nullptr},
	{"labwc_run_by_another_user", [](fake_labwc& io) { io.procs[42].owner = 1001; }, false,
		"served by user 1001", nullptr, false, nullptr},
	{"not_labwc", [](fake_labwc& io) { io.procs[42].name = "weston"; }, false,
		"served by weston", nullptr, false, nullptr},
	{"server_invisible", [](fake_labwc& io) { serve(io, 0, 1000); }, false, "not visible",
		nullptr, false, nullptr},
	{"no_socket", [](fake_labwc& io) { io.sockets.clear(); }, false, "Connection refused",
		nullptr, false, nullptr},
	{"config_dir",
		[](fake_labwc& io) { started(io, "-C", "/home/u/.config/budgie-desktop/labwc"); },
		true, "", "/home/u/.config/budgie-desktop/labwc/rc.xml", true,
		"<labwc_config>\n  <keyboard>"},
	{"config_dir_long", [](fake_labwc& io) { started(io, "-d", "--config-dir=/d"); }, true, "",
		"/d/rc.xml", true, nullptr},
	{"config_file", [](fake_labwc& io) { started(io, "-C", "/d", "-c", "/f.xml"); }, true, "",
		"/f.xml", true, nullptr},
	{"config_dir_relative", [](fake_labwc& io) { started(io, "-Cdir"); }, false,
		"-C dir, relative", nullptr, false, nullptr},
	{"cmdline_too_long", [](fake_labwc& io) { started(io, "-C", std::string(9000, 'd')); },
		false, "command line (pid 42) can't be read", nullptr, false, nullptr},
	{"later_xdg_config_dir",
		[](fake_labwc& io) {
			// The first directory is relative and has to be passed over although a file exists
			// under it, the second has no rc.xml, so <later/> can only come from the third.
			io.vars["XDG_CONFIG_DIRS"] = "etc:/nothere:/xdg2";
			io.files["etc/labwc/rc.xml"] = "<labwc_config><relative/></labwc_config>";
			io.files["/xdg2/labwc/rc.xml"] = "<labwc_config><later/></labwc_config>";
		},
		true, "", user_rc, true, "<later/>"},
	{"unreadable_system_file_skipped",
		[](fake_labwc& io) {
			// EACCES on the first directory's file lets the search go on to /etc/xdg. The next
			// case shows that EFBIG ends it with an error instead.
			io.vars["XDG_CONFIG_DIRS"] = "/a:/etc/xdg";
			io.read_errors["/a/labwc/rc.xml"] = EACCES;
		},
		true, "", user_rc, true, "<name>System</name>"},
	{"system_file_too_large", [](fake_labwc& io) { io.read_errors[system_rc] = EFBIG; }, false,
		"the system's rc.xml can't be read", nullptr, false, nullptr},
	{"xdg_config_home", [](fake_labwc& io) { io.vars["XDG_CONFIG_HOME"] = "/cfg"; }, true, "",
		"/cfg/labwc/rc.xml", true, nullptr},
	{"xdg_config_home_relative", [](fake_labwc& io) { io.vars["XDG_CONFIG_HOME"] = "rel"; },
		true, "", user_rc, true, nullptr},
	// An existing file that can't be read is never replaced.
	{"user_file_unreadable", [](fake_labwc& io) { io.forced[user_rc] = rewritten::unreadable; },
		false, user_rc, user_rc, false, nullptr},
	{"user_file_malformed", [](fake_labwc& io) { io.user[user_rc] = "<labwc_config><a>"; },
		false, "is not well-formed XML", user_rc, false, nullptr},
	{"read_back_fails", [](fake_labwc& io) { io.read_back_error = EIO; }, false,
		"may have changed", user_rc, false, nullptr},
	{"read_back_holds_another",
		[](fake_labwc& io) {
			// The edit itself succeeds, but the read-back shows 25 where 30 was asked for, so the
			// call fails and labwc isn't told.
			io.read_back = "<labwc_config><keyboard><repeatRate>25</repeatRate>"
				       "</keyboard></labwc_config>";
		},
		false, "does not hold <repeatRate>30</repeatRate>", user_rc, false, nullptr},
	{"reload_fails", [](fake_labwc& io) { io.reload_error = ESRCH; }, false,
		"labwc was not told: No such process", user_rc, true, nullptr},
};

class apply_test : public testing::TestWithParam<apply_case> {};

TEST_P(apply_test, writes_what_labwc_reads_and_tells_it)
{
	const apply_case& c = GetParam();
	fake_labwc io;
	session(io);
	// Has to come after session(), which would otherwise overwrite the case's own changes.
	c.setup(io);
	typra::session s{};
	s.wayland_display = "wayland-1";
	s.runtime_dir = "/run/user/1000";
	typra::setting want{};
	want.rate = 30;
	want.delay = 500;
	char detail[512] = "";
	// Taken after the setup and before the call. count() comes first because indexing the map
	// would create an entry for a file that doesn't exist.
	const std::string before = io.user.count(user_rc) ? io.user[user_rc] : "";
	EXPECT_EQ(typra::labwc_apply(io, s, want, detail, sizeof detail), c.ok) << detail;
	if (c.ok) {
		// Success must leave the line empty, not put a note in it.
		EXPECT_STREQ(detail, "");
	} else {
		EXPECT_NE(std::string(detail).find(c.detail), std::string::npos) << detail;
	}
	// Comparing whole lists also catches a second rewrite or one to another path. A null written
	// expects an empty list: refused before rewrite() was called.
	EXPECT_EQ(io.rewrites,
		c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
	// Pid 42 exactly once. In the LABWC_PID cases a signal sent to 7 or 8 would show up here.
	EXPECT_EQ(io.reloaded, c.reloaded ? std::vector<int>{42} : std::vector<int>{});
	if (c.ok) {
		const std::string& got = io.user[c.written];
		typra::rcxml_repeat r{};
		typra::rcxml_error e{};
		// Parsed instead of compared as text, so the check doesn't depend on indentation or on
		// where the values were put.
		ASSERT_TRUE(typra::rcxml_read(got.data(), got.size(), r, e)) << got;
		EXPECT_EQ(r.rate, 30);
		EXPECT_EQ(r.delay, 500);
		if (c.holds) {
			EXPECT_NE(got.find(c.holds), std::string::npos) << got;
		}
		return;
	}
	// Refused before the write: the user's file as it was.
	const bool wrote = io.read_back_error != 0 || !io.read_back.empty() || io.reload_error != 0;
	// The fake stores the edited text before its read-back and reload failures, so in those cases
	// the file has rightly changed and isn't compared.
	if (!wrote) {
		EXPECT_EQ(io.user.count(user_rc) ? io.user[user_rc] : "", before);
	}
}

// A row's name becomes part of its test's name, so names have to be unique and free of spaces and
// dashes.
INSTANTIATE_TEST_SUITE_P(table, apply_test, testing::ValuesIn(apply_cases),
	[](const testing::TestParamInfo<apply_case>& info) { return info.param.name; });

// labwc's command line as its getopt_long() reads it.
struct args_case {
	const char* name;
	std::vector<std::string> argv;
	bool ok;
	// Null when the option isn't given. Neither this nor dir is compared when ok is false.
	const char* file;
	const char* dir;
};

// In value_of_another_option, "-C /x" is the value of -s and "-c" that of --startup, so neither
// sets anything. "--config-d" fits config-dir alone, while "--conf" begins both config and
// config-dir and is refused.
const args_case args_cases[] = {
	{"none", {"labwc"}, true, nullptr, nullptr},
	{"short_separate", {"labwc", "-C", "/d"}, true, nullptr, "/d"},
	{"short_joined", {"labwc", "-C/d"}, true, nullptr, "/d"},
	{"clustered", {"labwc", "-dmC", "/d"}, true, nullptr, "/d"},
	{"long_equals", {"labwc", "--config-dir=/d"}, true, nullptr, "/d"},
	{"long_separate", {"labwc", "--config", "/f"}, true, "/f", nullptr},
	{"abbreviated", {"labwc", "--config-d", "/d"}, true, nullptr, "/d"},
	{"last_wins", {"labwc", "-C", "/a", "-C", "/b"}, true, nullptr, "/b"},
	{"value_of_another_option", {"labwc", "-s", "-C /x", "--startup", "-c"}, true, nullptr,
		nullptr},
	{"after_dash_dash", {"labwc", "--", "-C", "/d"}, true, nullptr, nullptr},
	{"ambiguous", {"labwc", "--conf", "/d"}, false, nullptr, nullptr},
	{"unknown", {"labwc", "-x"}, false, nullptr, nullptr},
	{"value_missing", {"labwc", "-C"}, false, nullptr, nullptr},
};

class args_test : public testing::TestWithParam<args_case> {};

TEST_P(args_test, as_getopt_long_reads_them)
{
	const args_case& c = GetParam();
	// Has to outlive got, whose pointers lead into this buffer.
	const std::string line = args(c.argv);
	typra::labwc_config got{};
	ASSERT_EQ(typra::labwc_args(line.data(), line.size(), got), c.ok);
	if (!c.ok)
		return;
	EXPECT_STREQ(got.file ? got.file : "(none)", c.file ? c.file : "(none)");
	EXPECT_STREQ(got.dir ? got.dir : "(none)", c.dir ? c.dir : "(none)");
}

INSTANTIATE_TEST_SUITE_P(table, args_test, testing::ValuesIn(args_cases),
	[](const testing::TestParamInfo<args_case>& info) { return info.param.name; });

}  // namespace
