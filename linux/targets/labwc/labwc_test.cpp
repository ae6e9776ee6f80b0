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

const char* const socket = "/run/user/1000/wayland-1";
const char* const userrc = "/home/u/.config/labwc/rc.xml";
const char* const systemrc = "/etc/xdg/labwc/rc.xml";
const std::string systems = "<labwc_config><theme><name>System</name></theme></labwc_config>";

std::string args(const std::vector<std::string>& argv)
{
	std::string out;
	for (const std::string& a : argv)
		out += a + '\0';
	return out;
}

void serve(fakelabwc& io, int pid, unsigned owner)
{
	io.sockets[socket] = fakelabwc::server{pid, owner};
}

// labwc (pid 42) started with these arguments.
template <typename... A> void started(fakelabwc& io, const A&... a)
{
	io.procs[42].args = args(std::vector<std::string>{"labwc", a...});
}

// A labwc of user 1000 (pid 42, started bare) serving the socket, and the
// system's rc.xml.
void session(fakelabwc& io)
{
	io.vars["HOME"] = "/home/u";
	io.procs[42] = {"labwc", 1000, args({"labwc"})};
	serve(io, 42, 1000);
	io.files[systemrc] = systems;
}

struct applycase {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
	const char* name;
	std::function<void(fakelabwc&)> setup;
	bool ok;
	const char* detail;   // in the line, when not ok
	const char* written;  // the file rewritten, or null for none
	bool reloaded;        // pid 42 told
	const char* holds;    // more that the written file holds
};

const applycase applycases[] = {
	{"fromthesystemsfile", [](fakelabwc&) {}, true, "", userrc, true, "<name>System</name>"},
	{"usersownfile",
		[](fakelabwc& io) {
			io.user[userrc] = "<labwc_config><gap>4</gap></labwc_config>";
		},
		true, "", userrc, true, "<gap>4</gap>"},
	// LABWC_PID is not followed: only the socket's server is told.
	{"labwcpidanotherprocessofmine",
		[](fakelabwc& io) {
			io.procs[7] = {"labwc", 1000, args({"labwc"})};
			io.vars["LABWC_PID"] = "7";
		},
		true, "", userrc, true, nullptr},
	{"labwcpidanotherusers",
		[](fakelabwc& io) {
			io.procs[8] = {"labwc", 1001, args({"labwc"})};
			io.vars["LABWC_PID"] = "8";
		},
		true, "", userrc, true, nullptr},
	{"anotheruserslabwc", [](fakelabwc& io) { serve(io, 42, 1001); }, false,
		"served by user 1001", nullptr, false, nullptr},
	{"labwcrunbyanotheruser", [](fakelabwc& io) { io.procs[42].owner = 1001; }, false,
		"served by user 1001", nullptr, false, nullptr},
	{"notlabwc", [](fakelabwc& io) { io.procs[42].name = "weston"; }, false, "served by weston",
		nullptr, false, nullptr},
	{"serverinvisible", [](fakelabwc& io) { serve(io, 0, 1000); }, false, "not visible",
		nullptr, false, nullptr},
	{"nosocket", [](fakelabwc& io) { io.sockets.clear(); }, false, "Connection refused",
		nullptr, false, nullptr},
	{"configdir",
		[](fakelabwc& io) { started(io, "-C", "/home/u/.config/budgie-desktop/labwc"); },
		true, "", "/home/u/.config/budgie-desktop/labwc/rc.xml", true,
		"<labwc_config>\n  <keyboard>"},
	{"configdirlong", [](fakelabwc& io) { started(io, "-d", "--config-dir=/d"); }, true, "",
		"/d/rc.xml", true, nullptr},
	{"configfile", [](fakelabwc& io) { started(io, "-C", "/d", "-c", "/f.xml"); }, true, "",
		"/f.xml", true, nullptr},
	{"configdirrelative", [](fakelabwc& io) { started(io, "-Cdir"); }, false,
		"-C dir, relative", nullptr, false, nullptr},
	{"cmdlinetoolong", [](fakelabwc& io) { started(io, "-C", std::string(9000, 'd')); }, false,
		"command line (pid 42) can't be read", nullptr, false, nullptr},
	{"laterxdgconfigdir",
		[](fakelabwc& io) {
			io.vars["XDG_CONFIG_DIRS"] = "etc:/nothere:/xdg2";
			io.files["etc/labwc/rc.xml"] = "<labwc_config><relative/></labwc_config>";
			io.files["/xdg2/labwc/rc.xml"] = "<labwc_config><later/></labwc_config>";
		},
		true, "", userrc, true, "<later/>"},
	{"unreadablesystemfileskipped",
		[](fakelabwc& io) {
			io.vars["XDG_CONFIG_DIRS"] = "/a:/etc/xdg";
			io.readerrors["/a/labwc/rc.xml"] = EACCES;
		},
		true, "", userrc, true, "<name>System</name>"},
	{"systemfiletoolarge", [](fakelabwc& io) { io.readerrors[systemrc] = EFBIG; }, false,
		"the system's rc.xml can't be read", nullptr, false, nullptr},
	{"xdgconfighome", [](fakelabwc& io) { io.vars["XDG_CONFIG_HOME"] = "/cfg"; }, true, "",
		"/cfg/labwc/rc.xml", true, nullptr},
	{"xdgconfighomerelative", [](fakelabwc& io) { io.vars["XDG_CONFIG_HOME"] = "rel"; }, true,
		"", userrc, true, nullptr},
	// An existing file that can't be read is never replaced.
	{"userfileunreadable", [](fakelabwc& io) { io.forced[userrc] = rewritten::unreadable; },
		false, userrc, userrc, false, nullptr},
	{"userfilemalformed", [](fakelabwc& io) { io.user[userrc] = "<labwc_config><a>"; }, false,
		"is not well-formed XML", userrc, false, nullptr},
	{"readbackfails", [](fakelabwc& io) { io.readbackerror = EIO; }, false, "may have changed",
		userrc, false, nullptr},
	{"readbackholdsanother",
		[](fakelabwc& io) {
			io.readback = "<labwc_config><keyboard><repeatRate>25</repeatRate>"
				      "</keyboard></labwc_config>";
		},
		false, "does not hold <repeatRate>30</repeatRate>", userrc, false, nullptr},
	{"reloadfails", [](fakelabwc& io) { io.reloaderror = ESRCH; }, false,
		"labwc was not told: No such process", userrc, true, nullptr},
};

class applytest : public testing::TestWithParam<applycase> {};

TEST_P(applytest, writeswhatlabwcreadsandtellsit)
{
	const applycase& c = GetParam();
	fakelabwc io;
	session(io);
	c.setup(io);
	typra::session s{};
	s.waylanddisplay = "wayland-1";
	s.runtimedir = "/run/user/1000";
	typra::setting want{};
	want.rate = 30;
	want.delay = 500;
	char detail[512] = "";
	const std::string before = io.user.count(userrc) ? io.user[userrc] : "";
	EXPECT_EQ(typra::labwcapply(io, s, want, detail, sizeof detail), c.ok) << detail;
	if (c.ok) {
		EXPECT_STREQ(detail, "");
	} else {
		EXPECT_NE(std::string(detail).find(c.detail), std::string::npos) << detail;
	}
	EXPECT_EQ(io.rewrites,
		c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
	EXPECT_EQ(io.reloaded, c.reloaded ? std::vector<int>{42} : std::vector<int>{});
	if (c.ok) {
		const std::string& got = io.user[c.written];
		typra::rcxmlrepeat r{};
		typra::rcxmlerror e{};
		ASSERT_TRUE(typra::rcxmlread(got.data(), got.size(), r, e)) << got;
		EXPECT_EQ(r.rate, 30);
		EXPECT_EQ(r.delay, 500);
		if (c.holds) {
			EXPECT_NE(got.find(c.holds), std::string::npos) << got;
		}
		return;
	}
	// Refused before the write: the user's file as it was.
	const bool wrote = io.readbackerror != 0 || !io.readback.empty() || io.reloaderror != 0;
	if (!wrote) {
		EXPECT_EQ(io.user.count(userrc) ? io.user[userrc] : "", before);
	}
}

INSTANTIATE_TEST_SUITE_P(table, applytest, testing::ValuesIn(applycases),
	[](const testing::TestParamInfo<applycase>& info) { return info.param.name; });

// labwc's command line as its getopt_long() reads it.
struct argscase {
	const char* name;
	std::vector<std::string> argv;
	bool ok;
	const char* file;
	const char* dir;
};

const argscase argscases[] = {
	{"none", {"labwc"}, true, nullptr, nullptr},
	{"shortseparate", {"labwc", "-C", "/d"}, true, nullptr, "/d"},
	{"shortjoined", {"labwc", "-C/d"}, true, nullptr, "/d"},
	{"clustered", {"labwc", "-dmC", "/d"}, true, nullptr, "/d"},
	{"longequals", {"labwc", "--config-dir=/d"}, true, nullptr, "/d"},
	{"longseparate", {"labwc", "--config", "/f"}, true, "/f", nullptr},
	{"abbreviated", {"labwc", "--config-d", "/d"}, true, nullptr, "/d"},
	{"lastwins", {"labwc", "-C", "/a", "-C", "/b"}, true, nullptr, "/b"},
	{"valueofanotheroption", {"labwc", "-s", "-C /x", "--startup", "-c"}, true, nullptr,
		nullptr},
	{"afterdashdash", {"labwc", "--", "-C", "/d"}, true, nullptr, nullptr},
	{"ambiguous", {"labwc", "--conf", "/d"}, false, nullptr, nullptr},
	{"unknown", {"labwc", "-x"}, false, nullptr, nullptr},
	{"valuemissing", {"labwc", "-C"}, false, nullptr, nullptr},
};

class argstest : public testing::TestWithParam<argscase> {};

TEST_P(argstest, asgetoptlongreadsthem)
{
	const argscase& c = GetParam();
	const std::string line = args(c.argv);
	typra::labwcconfig got{};
	ASSERT_EQ(typra::labwcargs(line.data(), line.size(), got), c.ok);
	if (!c.ok)
		return;
	EXPECT_STREQ(got.file ? got.file : "(none)", c.file ? c.file : "(none)");
	EXPECT_STREQ(got.dir ? got.dir : "(none)", c.dir ? c.dir : "(none)");
}

INSTANTIATE_TEST_SUITE_P(table, argstest, testing::ValuesIn(argscases),
	[](const testing::TestParamInfo<argscase>& info) { return info.param.name; });

}  // namespace
