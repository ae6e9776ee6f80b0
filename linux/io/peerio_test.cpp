/*
 * Checks system_peer against real sockets and processes. The test process listens on its own
 * sockets, so the expected pid and user are its own. For /proc a forked sh blocks on a pipe, its
 * arguments known byte by byte, and the fixture kills and reaps it afterwards. A table of buffer
 * sizes around the length of those arguments then covers the full, cut and empty results.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "linux/io/peerio.h"

namespace {

// A listening socket of this process's, at path or (after @) abstract.
int listen_at(const std::string& name)
{
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	const bool abstract = name[0] == '@';
	name.copy(addr.sun_path, sizeof addr.sun_path - 1);
	if (abstract)
		addr.sun_path[0] = '\0';
	// An abstract name is its exact bytes, so its length counts the NUL put in place of @ and
	// nothing after the name; a path counts its ending NUL. "@/x" and "/x" both give 3.
	const auto len = static_cast<socklen_t>(
		offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 0 : 1));
	if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

TEST(system_peer, names_the_listener_of_a_path_and_of_an_abstract_name)
{
	char dir[] = "/tmp/typra-peerXXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string path = std::string(dir) + "/s";
	const std::string abstract = "@" + path;
	const int a = listen_at(path);
	const int b = listen_at(abstract);
	ASSERT_GE(a, 0);
	ASSERT_GE(b, 0);
	typra::system_peer io;
	for (const std::string& name : {path, abstract}) {
		typra::peer_cred who{};
		EXPECT_EQ(io.peer(name.c_str(), who), 0) << name;
		EXPECT_EQ(who.pid, getpid()) << name;
		EXPECT_EQ(who.uid, static_cast<int>(geteuid())) << name;
	}
	typra::peer_cred none{};
	EXPECT_EQ(io.peer((std::string(dir) + "/none").c_str(), none), ENOENT);
	close(a);
	close(b);
	unlink(path.c_str());
	rmdir(dir);
}

// The arguments the child runs with, each ending in a NUL.
constexpr char args[] = "sh\0-c\0echo; read x\0typra\0-C /a b\0";
// sizeof also counts the NUL the compiler adds after the literal; the last argument's own NUL
// stays in.
constexpr size_t args_len = sizeof args - 1;

// sh waiting on read, with those arguments. Its echo says the exec is over:
// a close-on-exec pipe reads as ended before the kernel sets the new name
// and arguments.
class waiting_sh : public testing::Test {
protected:
	void SetUp() override
	{
		int ready[2];
		ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
		ASSERT_EQ(pipe(input_), 0);
		pid_ = fork();
		ASSERT_GE(pid_, 0);
		if (pid_ == 0) {
			dup2(input_[0], 0);
			// The copy made by dup2() is not close-on-exec, so it outlives the exec and carries
			// echo's newline to the parent.
			dup2(ready[1], 1);
			execl("/bin/sh", "sh", "-c", "echo; read x", "typra", "-C /a b", nullptr);
			_exit(127);
		}
		// With the parent's write end open, the read below would block for good if the child died
		// before its echo.
		close(ready[1]);
		char c = 0;
		ASSERT_EQ(read(ready[0], &c, 1), 1);
		close(ready[0]);
	}
	void TearDown() override
	{
		kill(pid_, SIGKILL);
		waitpid(pid_, nullptr, 0);
		close(input_[0]);
		close(input_[1]);
	}
	pid_t pid_ = -1;
	int input_[2] = {-1, -1};
};

TEST_F(waiting_sh, its_name_and_its_owner)
{
	typra::system_peer io;
	char name[16];
	EXPECT_EQ(io.comm(pid_, name, sizeof name), 0);
	EXPECT_STREQ(name, "sh");
	unsigned uid = 12345;
	EXPECT_EQ(io.owner(pid_, uid), 0);
	EXPECT_EQ(uid, geteuid());
}

struct bound {
	const char* name;
	size_t size;  // of the buffer
	int error;
	size_t n;  // bytes of args it holds
};

// The edge is at args_len + 1: every argument byte and the NUL after them. One byte less loses the
// last argument's own NUL and gives E2BIG.
const bound bounds[] = {
	{"roomy", 4096, 0, args_len},
	{"just_fits", args_len + 1, 0, args_len},
	{"one_byte_short", args_len, E2BIG, args_len - 1},
	{"only_the_nul", 1, E2BIG, 0},
	{"none", 0, E2BIG, 0},
};

void PrintTo(const bound& b, std::ostream* os)
{
	*os << b.name;
}

class cmdline_test : public waiting_sh, public testing::WithParamInterface<bound> {};

TEST_P(cmdline_test, reads_the_whole_arguments_or_says_they_dont_fit)
{
	const bound& b = GetParam();
	std::string buf(b.size + 1, '#');
	size_t n = 99;
	typra::system_peer io;
	EXPECT_EQ(io.cmdline(pid_, &buf[0], b.size, n), b.error);
	EXPECT_EQ(n, b.n);
	if (b.size == 0)
		return;
	EXPECT_EQ(buf.substr(0, n), std::string(args, b.n));
	EXPECT_EQ(buf[n], '\0');
}

INSTANTIATE_TEST_SUITE_P(table, cmdline_test, testing::ValuesIn(bounds),
	[](const testing::TestParamInfo<bound>& info) { return info.param.name; });

TEST(system_peer, a_process_that_ended_is_not_found)
{
	const pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0)
		_exit(0);
	// The child must be reaped first: a zombie still has its /proc/PID folder, and owner() would
	// succeed.
	ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
	typra::system_peer io;
	char buf[64];
	size_t n = 0;
	unsigned uid = 0;
	EXPECT_EQ(io.comm(pid, buf, sizeof buf), ENOENT);
	EXPECT_EQ(io.owner(pid, uid), ENOENT);
	EXPECT_EQ(io.cmdline(pid, buf, sizeof buf, n), ENOENT);
	EXPECT_EQ(n, 0u);
}

}  // namespace
