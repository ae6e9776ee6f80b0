// The test build of the executable, run as a process: the same program with
// a keyboard service that reports its calls on standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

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

const std::string usage = "typra 1 = slow,  typra 5 = fast ";
const std::string slowcall = "kbdservice 03 05 011F\n";
const std::string fastcall = "kbdservice 03 05 0100\n";

struct process {
	const char* name;
	std::vector<std::string> args;
	std::string out;
	std::string calls;
};

void PrintTo(const process& p, std::ostream* os)
{
	*os << p.name;
}

const process processes[] = {
	{"none", {}, usage, ""},
	{"zero", {"0"}, usage, ""},
	{"negative", {"-1"}, usage, ""},
	{"word", {"slow"}, usage, ""},
	{"empty", {""}, usage, ""},
	{"hex", {"0x10"}, usage, ""},
	{"minusblank", {"- 5"}, usage, ""},
	{"two16", {"65536"}, usage, ""},
	{"one", {"1"}, "turtling....", slowcall},
	{"three", {"3"}, "turtling....", slowcall},
	{"blanktwo", {" 2"}, "turtling....", slowcall},
	{"two16plus1", {"65537"}, "turtling....", slowcall},
	{"negwrapone", {"-65535"}, "turtling....", slowcall},
	{"four", {"4"}, "flooring it", fastcall},
	{"five", {"5"}, "flooring it", fastcall},
	{"leadingzeros", {"007"}, "flooring it", fastcall},
	{"plus", {"+4"}, "flooring it", fastcall},
	{"negwrapfour", {"-65532"}, "flooring it", fastcall},
	{"firstcounts", {"1", "5"}, "turtling....", slowcall},
	{"manyargs", {"5", "1", "0", "x"}, "flooring it", fastcall},
};

class e2etest : public testing::TestWithParam<process> {};

TEST_P(e2etest, exactoutputstatuszeroandcalls)
{
	const result r = run(GetParam().args);
	EXPECT_EQ(r.out, GetParam().out);
	EXPECT_EQ(r.err, GetParam().calls);
	ASSERT_TRUE(WIFEXITED(r.status));
	EXPECT_EQ(WEXITSTATUS(r.status), 0);
}

INSTANTIATE_TEST_SUITE_P(table, e2etest, testing::ValuesIn(processes),
	[](const testing::TestParamInfo<process>& info) { return info.param.name; });

// On a terminal the message is out before the preset is applied.
TEST(e2e, terminalgetsthemessagebeforethecall)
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
	EXPECT_EQ(seen, "flooring itkbdservice 03 05 0100\r\n");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
