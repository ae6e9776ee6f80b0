// The test build of the executable, run as a process: the same program with
// a keyboard service that reports its calls on standard error. And the real
// one, only ever as a user who may not change this machine's keyboard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cases.h"

extern char** environ;

namespace {

const char* const program = TYPRA_RECORDING;

struct result {
	std::string out;
	std::string err;
	int status;
};

std::string drain(int fd)
{
	std::string text;
	char buf[256];
	ssize_t n;
	while ((n = read(fd, buf, sizeof buf)) > 0)
		text.append(buf, static_cast<size_t>(n));
	close(fd);
	return text;
}

result run(const std::vector<std::string>& args)
{
	std::vector<char*> argv{const_cast<char*>(program)};
	for (const std::string& a : args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	int out[2], err[2];
	EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
	EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_adddup2(&fa, out[1], 1);
	posix_spawn_file_actions_adddup2(&fa, err[1], 2);
	pid_t pid;
	EXPECT_EQ(posix_spawn(&pid, program, &fa, nullptr, argv.data(), environ), 0);
	posix_spawn_file_actions_destroy(&fa);
	close(out[1]);
	close(err[1]);
	result r{drain(out[0]), drain(err[0]), -1};
	EXPECT_EQ(waitpid(pid, &r.status, 0), pid);
	return r;
}

const std::string slow_call = "kbdservice 03 05 011F\n";
const std::string fast_call = "kbdservice 03 05 0100\n";

// What the recording build reports on standard error for a preset.
std::string calls(const std::string& preset)
{
	if (preset == "usage")
		return "";
	return preset == "slow" ? slow_call : fast_call;
}

class e2e_test : public testing::TestWithParam<cases::row> {};

TEST_P(e2e_test, exact_output_status_zero_and_calls)
{
	const std::string& preset = GetParam().preset;
	const result r = run(GetParam().args);
	EXPECT_EQ(r.out, cases::read().message(preset));
	EXPECT_EQ(r.err, calls(preset));
	ASSERT_TRUE(WIFEXITED(r.status));
	EXPECT_EQ(WEXITSTATUS(r.status), 0);
}

INSTANTIATE_TEST_SUITE_P(table, e2e_test, testing::ValuesIn(cases::read().rows),
	[](const testing::TestParamInfo<cases::row>& info) { return info.param.name; });

// On a terminal the message is out before the preset is applied.
TEST(e2e, terminal_gets_the_message_before_the_call)
{
	int master;
	const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		execl(program, program, "5", static_cast<char*>(nullptr));
		_exit(127);
	}
	std::string seen;
	char buf[256];
	ssize_t n;
	while ((n = read(master, buf, sizeof buf)) > 0)  // EIO once the child is gone
		seen.append(buf, static_cast<size_t>(n));
	close(master);
	int status;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_EQ(seen, cases::read().fast + "kbdservice 03 05 0100\r\n");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A reader gone from standard output: exit status 0 all the same, and the
// preset still goes after the message.
TEST(e2e, reader_gone_before_the_start)
{
	for (const char* arg : {"0", "1", "5"}) {
		int out[2], err[2];
		ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
		ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
		close(out[0]);
		posix_spawn_file_actions_t fa;
		posix_spawn_file_actions_init(&fa);
		posix_spawn_file_actions_adddup2(&fa, out[1], 1);
		posix_spawn_file_actions_adddup2(&fa, err[1], 2);
		char* argv[] = {const_cast<char*>(program), const_cast<char*>(arg), nullptr};
		pid_t pid;
		ASSERT_EQ(posix_spawn(&pid, program, &fa, nullptr, argv, environ), 0);
		posix_spawn_file_actions_destroy(&fa);
		close(out[1]);
		close(err[1]);
		const std::string got = drain(err[0]);
		int status;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arg << " " << status;
		EXPECT_EQ(got, arg[0] == '0' ? "" : arg[0] == '1' ? slow_call : fast_call);
	}
}

// As a shell runs it, the reader racing the writer.
TEST(e2e, closed_pipe_many_times)
{
	const char* script =
		"set -o pipefail; for i in $(seq 100); do "
		"\"$0\" 0 | true || exit 1; \"$0\" 5 2>/dev/null | true || exit 2; done";
	char* argv[] = {const_cast<char*>("bash"), const_cast<char*>("-c"),
		const_cast<char*>(script), const_cast<char*>(program), nullptr};
	pid_t pid;
	ASSERT_EQ(posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ), 0);
	int status;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The real typra on a pseudo-terminal, as nobody when the tests run as
// root: it can't change any keyboard here, and says so.
const char* const setprivs[] = {"/usr/bin/setpriv", "/bin/setpriv"};

struct streams {
	const char* name;
	bool out_pty;
	bool err_pty;
	std::string pty;   // what the terminal shows, up to the diagnostic's detail
	std::string pipe;  // what the other stream got, up to the detail
};

void PrintTo(const streams& s, std::ostream* os)
{
	*os << s.name;
}

const std::string diagnostic = "typra: keyboard repeat not changed: console (/dev/tty: ";

std::vector<streams> terminals()
{
	const std::string& fast = cases::read().fast;
	return {
		// The message has no line ending: the diagnostic starts its own line.
		{"both_on_pty", true, true, fast + "\r\n" + diagnostic, ""},
		{"out_to_a_pipe", false, true, diagnostic, fast},
		{"err_to_a_pipe", true, false, fast, diagnostic},
	};
}

class terminal_test : public testing::TestWithParam<streams> {};

TEST_P(terminal_test, the_diagnostic_starts_a_line_of_its_own)
{
	const char* setpriv = nullptr;
	if (geteuid() == 0) {
		for (const char* p : setprivs)
			if (access(p, X_OK) == 0)
				setpriv = p;
		ASSERT_NE(setpriv, nullptr)
			<< "setpriv (util-linux) is needed to run typra as nobody";
	}
	int other[2];
	ASSERT_EQ(pipe2(other, O_CLOEXEC), 0);
	int master;
	const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		if (!GetParam().out_pty)
			dup2(other[1], 1);
		if (!GetParam().err_pty)
			dup2(other[1], 2);
		char* env[] = {nullptr};  // no desktop to try
		const char* real = TYPRA_REAL;
		if (setpriv)
			execle(setpriv, setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
				"--no-new-privs", real, "5", static_cast<char*>(nullptr), env);
		else
			execle(real, real, "5", static_cast<char*>(nullptr), env);
		_exit(127);
	}
	close(other[1]);
	std::string seen;
	char buf[512];
	ssize_t n;
	while ((n = read(master, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
		if (n > 0)
			seen.append(buf, static_cast<size_t>(n));
	close(master);
	const std::string piped = drain(other[0]);
	int status;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	const std::string& line = GetParam().err_pty ? seen : piped;
	const std::string ending = GetParam().err_pty ? ")\r\n" : ")\n";
	EXPECT_EQ(seen.substr(0, GetParam().pty.size()), GetParam().pty) << seen;
	EXPECT_EQ(piped.substr(0, GetParam().pipe.size()), GetParam().pipe) << piped;
	// One line, the controlling terminal named for what it is.
	const std::string diag = line.substr(std::min(line.find("typra: "), line.size()));
	EXPECT_NE(diag.find("(/dev/tty: not a virtual console;"), std::string::npos) << line;
	ASSERT_GE(diag.size(), ending.size());
	EXPECT_EQ(diag.substr(diag.size() - ending.size()), ending) << line;
	EXPECT_EQ(diag.find('\n'), diag.size() - 1) << line;
}

INSTANTIATE_TEST_SUITE_P(table, terminal_test, testing::ValuesIn(terminals()),
	[](const testing::TestParamInfo<streams>& info) { return info.param.name; });

// su in another user's Plasma session: that user's variables, a runtime
// dir of theirs (0700) whose sockets can't be reached, typra's own HOME.
// The real typra, as nobody when root: the line names the session's owner,
// and nothing is written in the HOME given.
TEST(e2e, su_into_another_users_unreachable_session)
{
	char made[] = "/tmp/typra-suXXXXXX";
	ASSERT_NE(mkdtemp(made), nullptr);
	const std::string top = made;
	const std::string home = top + "/home";
	std::string runtime = top + "/run";
	ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
	const char* setpriv = nullptr;
	if (geteuid() == 0) {
		for (const char* p : setprivs)
			if (access(p, X_OK) == 0)
				setpriv = p;
		ASSERT_NE(setpriv, nullptr)
			<< "setpriv (util-linux) is needed to run typra as nobody";
		ASSERT_EQ(chmod(top.c_str(), 0755), 0);
		ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
		ASSERT_EQ(chown(runtime.c_str(), 4242, 4242), 0);  // the session's user
	} else {
		// Not root: root's own 0700 HOME stands in for another user's runtime dir.
		struct stat st = {};
		ASSERT_TRUE(stat("/root", &st) == 0 && st.st_uid != geteuid() &&
			    access("/root", X_OK) != 0)
			<< "no folder of another user's that this user can't enter";
		runtime = "/root";
	}
	struct stat st = {};
	ASSERT_EQ(stat(runtime.c_str(), &st), 0);
	const passwd* pw = getpwuid(st.st_uid);
	const std::string owner = pw ? pw->pw_name : std::to_string(st.st_uid);
	const std::vector<std::string> vars = {"HOME=" + home, "PATH=/usr/bin:/bin",
		"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=wayland-0",
		"XDG_CURRENT_DESKTOP=KDE",
		"DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus"};
	std::vector<char*> env;
	env.reserve(vars.size() + 1);
	for (const std::string& v : vars)
		env.push_back(const_cast<char*>(v.c_str()));
	env.push_back(nullptr);
	int err[2];
	ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
	const pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		dup2(err[1], 2);
		const int null = open("/dev/null", O_RDWR);
		if (null < 0)
			_exit(127);
		dup2(null, 0);
		dup2(null, 1);
		setsid();  // no controlling terminal: no console behind the desktop
		const char* real = TYPRA_REAL;
		if (setpriv)
			execle(setpriv, setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
				"--no-new-privs", real, "5", static_cast<char*>(nullptr),
				env.data());
		else
			execle(real, real, "5", static_cast<char*>(nullptr), env.data());
		_exit(127);
	}
	close(err[1]);
	const std::string line = drain(err[0]);
	int status;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	EXPECT_EQ(line, "typra: keyboard repeat not changed: KDE Plasma (the session belongs to " +
				owner + "; run typra as " + owner + ", without sudo)\n");
	EXPECT_FALSE(std::ifstream(home + "/.config/kcminputrc").good());
	EXPECT_EQ(rmdir(home.c_str()), 0) << "typra left something in " << home;
	if (runtime != "/root")
		rmdir(runtime.c_str());
	rmdir(top.c_str());
}

}  // namespace
