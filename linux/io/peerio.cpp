/*
 * Asks the kernel about another process: a socket's credentials give the listener's pid and user,
 * and /proc/PID gives its name, owner and arguments. The pid from peer() can be handed to the
 * other three calls; each looks in /proc afresh, so the process may end between two of them.
 * Failures return as positive errno values, and a descriptor once open is closed on each way out.
 */
#include "linux/io/peerio.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/io/socket.h"
#include "text/text.h"

namespace typra {

namespace {

// /proc/PID and a file in it.
struct proc_path {
	proc_path(int pid, const char* file)
	{
		text out(path, sizeof path);
		out.add("/proc/");
		out.number(static_cast<unsigned>(pid));
		out.add(file);
	}
	// "/proc/" 10 digits, and the longest file name after them.
	char path[32] = "";
};

}  // namespace

int system_peer::peer(const char* path, peer_cred& who)
{
	const bool abstract = path[0] == '@';
	const int fd = unix_connect(path + (abstract ? 1 : 0), abstract);
	if (fd < 0)
		return -fd;
	ucred cred{};
	socklen_t len = sizeof cred;
	// errno is taken before close(), which may overwrite it.
	const int error = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? 0 : errno;
	close(fd);
	who.pid = cred.pid;
	who.uid = static_cast<int>(cred.uid);
	return error;
}

int system_peer::comm(int pid, char* name, size_t size)
{
	const proc_path p(pid, "/comm");
	const int fd = open(p.path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	const long n = read(fd, name, size - 1);
	const int error = errno;
	close(fd);
	if (n <= 0)
		return n < 0 ? error : ESRCH;
	name[n] = '\0';
	if (name[n - 1] == '\n')
		name[n - 1] = '\0';
	return 0;
}

int system_peer::owner(int pid, unsigned& uid)
{
	const proc_path p(pid, "");
	struct stat st = {};
	if (stat(p.path, &st) != 0)
		return errno;
	uid = st.st_uid;
	return 0;
}

int system_peer::cmdline(int pid, char* args, size_t size, size_t& n)
{
	n = 0;
	if (size == 0)
		return E2BIG;
	const proc_path p(pid, "/cmdline");
	const int fd = open(p.path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	int error = 0;
	// A read may return less than asked: older kernels give a page a read.
	while (n + 1 < size) {
		const long k = read(fd, args + n, size - 1 - n);
		if (k <= 0) {
			error = k < 0 ? errno : 0;
			break;
		}
		n += static_cast<size_t>(k);
	}
	char more = 0;
	// A full buffer doesn't tell whether the arguments ended there, so one more byte is asked for.
	// With size 5 and 4 bytes read, a fifth byte means E2BIG and end of file an exact fit.
	if (error == 0 && n + 1 == size && read(fd, &more, 1) > 0)
		error = E2BIG;
	close(fd);
	args[n] = '\0';
	return error;
}

}  // namespace typra
