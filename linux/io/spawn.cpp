#include "linux/io/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <linux/limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "linux/io/deadline.h"
#include "text/text.h"

namespace typra {

namespace {

// A file capability (+ep) is not passed on by exec; only the ambient set,
// and the inheritable set to a program whose file allows it, carry one
// over. typra needs neither for itself, so it empties both once, before
// its first child.
void clearinherited()
{
	static bool done = false;
	if (done)
		return;
	done = true;
	static_cast<void>(prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0));
	__user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
	if (syscall(SYS_capget, &header, data) != 0)
		return;
	for (auto& d : data)
		d.inheritable = 0;
	static_cast<void>(syscall(SYS_capset, &header, data));
}

// The child's exit within the deadline: true, status set.
bool waitfor(pid_t pid, long long deadline, int& status)
{
	// A pidfd turns readable at exit (Linux 5.3); without one, look every ms.
	const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
	for (;;) {
		const pid_t done = waitpid(pid, &status, WNOHANG);
		if (done == pid || (done < 0 && errno != EINTR))
			break;
		const long long left = deadline - nowms();
		if (left <= 0) {
			if (fd >= 0)
				close(fd);
			return false;
		}
		if (fd >= 0) {
			pollfd p{fd, POLLIN, 0};
			static_cast<void>(poll(&p, 1, static_cast<int>(left)));
		} else {
			const timespec ms{0, 1000000};
			nanosleep(&ms, nullptr);
		}
	}
	if (fd >= 0)
		close(fd);
	return true;
}

// argv[0] on PATH, found here rather than by posix_spawnp: a failed exec
// in a child then can't pass for the program's own exit status, and the
// file that was checked is the one that runs. An empty entry of PATH is no
// directory (not the current one), an entry too long for a path is
// skipped; PATH unset is the usual list. 0 or errno.
int lookup(const char* name, char* path, size_t size)
{
	const size_t namelen = strlen(name);
	if (strchr(name, '/')) {
		if (namelen + 1 > size)
			return ENAMETOOLONG;
		memcpy(path, name, namelen + 1);
		return access(path, X_OK) == 0 ? 0 : errno;
	}
	const char* dirs = getenv("PATH");
	if (!dirs)
		dirs = "/usr/local/bin:/usr/bin:/bin";
	int error = ENOENT;
	for (const char* p = dirs;;) {
		const char* colon = strchr(p, ':');
		const size_t len = colon ? static_cast<size_t>(colon - p) : strlen(p);
		if (len > 0 && len + namelen + 2 <= size) {
			memcpy(path, p, len);
			path[len] = '/';
			memcpy(path + len + 1, name, namelen + 1);
			if (access(path, X_OK) == 0)
				return 0;
			// A directory this user can't search holds nothing for it; a file
			// there that isn't executable is worth naming.
			struct stat st;
			if (errno == EACCES && stat(path, &st) == 0)
				error = EACCES;
		}
		if (!colon)
			return error;
		p = colon + 1;
	}
}

}  // namespace

spawned run(const char* const* argv, int timeoutms)
{
	spawned result{};
	char path[PATH_MAX];
	result.error = lookup(argv[0], path, sizeof path);
	if (result.error != 0)
		return result;
	const budget wait = budgetfor(timeoutms);
	result.timeoutms = wait.ms;
	if (wait.ms <= 0) {
		result.error = ETIME;
		return result;
	}
	clearinherited();
	posix_spawn_file_actions_t files;
	posix_spawnattr_t attr;
	posix_spawn_file_actions_init(&files);
	posix_spawnattr_init(&attr);
	for (int fd = 0; fd <= 2; ++fd)
		posix_spawn_file_actions_addopen(
			&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
	// typra ignores SIGPIPE; an ignored signal would stay ignored in the child.
	sigset_t none;
	sigset_t pipe;
	sigemptyset(&none);
	sigemptyset(&pipe);
	sigaddset(&pipe, SIGPIPE);
	posix_spawnattr_setsigmask(&attr, &none);
	posix_spawnattr_setsigdefault(&attr, &pipe);
	// A group of its own: what it starts is killed with it, and a Ctrl-C
	// meant for typra doesn't stop it halfway.
	posix_spawnattr_setpgroup(&attr, 0);
	posix_spawnattr_setflags(
		&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
	pid_t pid = 0;
	result.error =
		posix_spawn(&pid, path, &files, &attr, const_cast<char* const*>(argv), environ);
	posix_spawn_file_actions_destroy(&files);
	posix_spawnattr_destroy(&attr);
	if (result.error != 0)
		return result;
	if (!waitfor(pid, wait.deadline, result.status)) {
		result.timedout = true;
		kill(-pid, SIGKILL);
		while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
		}
	}
	return result;
}

size_t describe(const char* name, const spawned& what, char* detail, size_t size)
{
	text out(detail, size);
	if (what.error == 0 && !what.timedout && WIFEXITED(what.status) &&
		WEXITSTATUS(what.status) == 0)
		return 0;
	out.add(name);
	out.add(": ");
	if (what.error == ENOENT) {
		out.add("not installed");
	} else if (what.error == ETIME) {
		out.add("not started: no time left");
	} else if (what.error != 0) {
		out.add(strerror(what.error));
	} else if (what.timedout) {
		out.add("still running after ");
		out.number(static_cast<unsigned>(what.timeoutms));
		out.add(" ms, killed");
	} else if (WIFEXITED(what.status)) {
		out.add("exited with status ");
		out.number(static_cast<unsigned>(WEXITSTATUS(what.status)));
	} else {
		out.add("killed by signal ");
		out.number(static_cast<unsigned>(WTERMSIG(what.status)));
	}
	return out.used();
}

}  // namespace typra
