#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "linux/io/spawn.h"

namespace {

// Real children: fixed argv, PATH searched, a deadline that kills.
struct ending {
	std::vector<const char*> argv;
	int timeoutms;
	const char* detail;
};

const ending endingcases[] = {
	{{"true"}, 2000, ""},
	{{"false"}, 2000, "false: exited with status 1"},
	{{"sh", "-c", "kill -9 $$"}, 2000, "sh: killed by signal 9"},
	{{"sleep", "5"}, 50, "sleep: still running after 50 ms, killed"},
	{{"typra-no-such-program"}, 2000, "typra-no-such-program: not installed"},
};

class endingtest : public testing::TestWithParam<ending> {};

TEST_P(endingtest, reportshowthechildended)
{
	const ending& c = GetParam();
	std::vector<const char*> argv = c.argv;
	argv.push_back(nullptr);
	const typra::spawned what = typra::run(argv.data(), c.timeoutms);
	char detail[128];
	typra::describe(argv[0], what, detail, sizeof detail);
	EXPECT_STREQ(detail, c.detail);
}

INSTANTIATE_TEST_SUITE_P(table, endingtest, testing::ValuesIn(endingcases));

// PATH as a user may have it: a directory that isn't there or can't be
// searched holds nothing; a file that can't be run is named as such.
TEST(spawn, pathsearchnamesonlywhatisthere)
{
	char dir[] = "/tmp/typra-pathXXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string base = dir;
	const std::string closed = base + "/closed";
	const std::string plain = base + "/plain";
	ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(plain.c_str(), 0755), 0);
	const std::string script = plain + "/typra-not-runnable";
	const int fd = open(script.c_str(), O_WRONLY | O_CREAT, 0644);
	ASSERT_GE(fd, 0);
	close(fd);
	// The current directory's copy fails, the one on PATH doesn't.
	const std::string here = base + "/here";
	ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
	const auto program = [](const std::string& path, int status) {
		std::ofstream(path) << "#!/bin/sh\nexit " << status << "\n";
		ASSERT_EQ(chmod(path.c_str(), 0755), 0);
	};
	program(here + "/typra-in-cwd", 5);
	program(plain + "/typra-in-cwd", 0);
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
	ASSERT_EQ(chdir(here.c_str()), 0);
	const char* const saved = getenv("PATH");
	const std::string oldpath = saved ? saved : "";
	struct {
		std::string path;
		const char* program;
		const char* detail;
	} const cases[] = {
		{base + "/missing:" + closed, "typra-no-such-program",
			"typra-no-such-program: not installed"},
		{closed + ":" + plain, "typra-not-runnable",
			"typra-not-runnable: Permission denied"},
		// An empty entry, or PATH set but empty, is no directory.
		{"", "typra-in-cwd", "typra-in-cwd: not installed"},
		{base + "/missing::", "typra-in-cwd", "typra-in-cwd: not installed"},
		{":" + plain, "typra-in-cwd", ""},
		{plain + ":", "typra-in-cwd", ""},
	};
	// Root searches every directory: only a user meets a closed one.
	if (geteuid() != 0) {
		ASSERT_EQ(chmod(closed.c_str(), 0), 0);
	}
	for (const auto& c : cases) {
		setenv("PATH", c.path.c_str(), 1);
		const char* argv[] = {c.program, nullptr};
		const typra::spawned what = typra::run(argv, 2000);
		char detail[128];
		typra::describe(c.program, what, detail, sizeof detail);
		EXPECT_STREQ(detail, c.detail) << c.path;
	}
	setenv("PATH", oldpath.c_str(), 1);
	ASSERT_EQ(chdir(cwd), 0);
	chmod(closed.c_str(), 0700);
	unlink((here + "/typra-in-cwd").c_str());
	unlink((plain + "/typra-in-cwd").c_str());
	rmdir(here.c_str());
	unlink(script.c_str());
	rmdir(plain.c_str());
	rmdir(closed.c_str());
	rmdir(dir);
}

TEST(spawn, thechildgetsnoignoredsigpipeandnoterminal)
{
	const auto previous = std::signal(SIGPIPE, SIG_IGN);
	// Exits 0 only when SIGPIPE is at its default and stdin is /dev/null.
	const char* const argv[] = {"sh", "-c",
		"grep -q '^SigIgn:.*[13579bdf]...$' /proc/self/status && exit 1;"
		" [ \"$(readlink /proc/self/fd/0)\" = /dev/null ]",
		nullptr};
	const typra::spawned what = typra::run(argv, 2000);
	std::signal(SIGPIPE, previous);
	EXPECT_TRUE(WIFEXITED(what.status) && WEXITSTATUS(what.status) == 0) << what.status;
}

}  // namespace
