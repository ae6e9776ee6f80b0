#include "linux/io/lockfile.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "linux/io/userfile.h"
#include "text/text.h"

namespace typra {

namespace {

// QLockFile's default staleLockTime, which QSettings keeps.
constexpr long long qt_stale_ms = 30000;

// The first line of a small file (/etc/machine-id, boot_id), or "".
void first_line(const char* path, char* out, size_t size)
{
	size_t n = 0;
	out[0] = '\0';
	if (read_file(path, out, size - 1, n) != 0 && n == 0)
		return;
	out[n] = '\0';
	out[strcspn(out, "\n")] = '\0';
}

struct machine {
	char host[65];
	char id[64];
	char boot[64];
};

// What QSysInfo gives Qt: the host name, machineUniqueId, bootUniqueId.
const machine& this_machine()
{
	static machine m;
	static bool read = false;
	if (read)
		return m;
	read = true;
	struct utsname u;  // uname fills it
	if (uname(&u) == 0)
		copy(m.host, sizeof m.host, u.nodename);
	first_line("/etc/machine-id", m.id, sizeof m.id);
	if (!m.id[0])
		first_line("/var/lib/dbus/machine-id", m.id, sizeof m.id);
	first_line("/proc/sys/kernel/random/boot_id", m.boot, sizeof m.boot);
	return m;
}

// The name of pid's program as Qt compares it: /proc/PID/exe's last part.
bool exe_name(long long pid, char* out, size_t size)
{
	char path[40];
	text p(path, sizeof path);
	p.add(pid == 0 ? "/proc/self/exe" : "/proc/");
	if (pid != 0) {
		p.number(static_cast<unsigned>(pid));
		p.add("/exe");
	}
	char target[PATH_MAX];
	const ssize_t n = readlink(path, target, sizeof target - 1);
	if (n <= 0)
		return false;
	target[n] = '\0';
	const char* slash = strrchr(target, '/');
	copy(out, size, slash ? slash + 1 : target);
	return true;
}

// The lines of a lock's text: [0] pid, [1] name, [2] host, [3] machine, [4] boot.
struct lines {
	const char* at[5];
	size_t len[5];
	int n;
};

lines split(const char* text, size_t n)
{
	lines l{};
	const char* p = text;
	const char* end = text + n;
	while (l.n < 5 && p < end) {
		const char* nl =
			static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
		const char* stop = nl ? nl : end;
		l.at[l.n] = p;
		l.len[l.n] = static_cast<size_t>(stop - p);
		++l.n;
		p = nl ? nl + 1 : end;
	}
	return l;
}

bool is(const lines& l, int i, const char* want)
{
	return l.n > i && strlen(want) == l.len[i] && memcmp(l.at[i], want, l.len[i]) == 0;
}

}  // namespace

bool stale_lock(const char* text, size_t n, long long age_ms, lock_holder& who)
{
	who = lock_holder{};
	const lines l = split(text, n);
	long long pid = 0;
	bool digits = l.n > 0 && l.len[0] > 0 && l.len[0] < 19;
	for (size_t i = 0; digits && i < l.len[0]; ++i) {
		digits = l.at[0][i] >= '0' && l.at[0][i] <= '9';
		pid = pid * 10 + (l.at[0][i] - '0');
	}
	if (l.n > 1) {
		const size_t k = l.len[1] < sizeof who.name ? l.len[1] : sizeof who.name - 1;
		memcpy(who.name, l.at[1], k);
		who.name[k] = '\0';
	}
	who.pid = digits ? pid : 0;
	const machine& m = this_machine();
	// Another host's or machine's holder can't be checked from here.
	const bool here = (l.n < 3 || l.len[2] == 0 || is(l, 2, m.host)) &&
			  (l.n < 4 || l.len[3] == 0 || !m.id[0] || is(l, 3, m.id));
	if (!digits || pid <= 0 || !here)
		return age_ms > qt_stale_ms;
	if (l.n >= 5 && m.boot[0] && !is(l, 4, m.boot))
		return true;  // the pid was another boot's
	if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
		return true;
	char running[64];
	if (!exe_name(pid, running, sizeof running))
		return false;
	const char* slash = strrchr(who.name, '/');
	return strcmp(running, slash ? slash + 1 : who.name) != 0;
}

lockfile::~lockfile()
{
	release();
}

namespace {

// What typra writes: its own program name, so that Qt's name check finds
// this very process.
size_t lock_contents(char* buf, size_t size)
{
	const machine& m = this_machine();
	char name[64] = "typra";
	exe_name(0, name, sizeof name);
	text t(buf, size);
	t.number(static_cast<unsigned>(getpid()));
	t.add("\n");
	t.add(name);
	t.add("\n");
	t.add(m.host);
	t.add("\n");
	t.add(m.id);
	t.add("\n");
	t.add(m.boot);
	t.add("\n");
	return t.cut() ? 0 : t.used();
}

// Removes a stale lock as QLockFile does: only while no one holds its flock.
bool remove_stale(int dir, const char* name)
{
	const int fd = openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return errno == ENOENT;
	const bool gone = flock(fd, LOCK_EX | LOCK_NB) == 0 && unlinkat(dir, name, 0) == 0;
	close(fd);
	return gone;
}

// The holder's text and age, or false when the lock went meanwhile.
int read_lock(int dir, const char* name, char* buf, size_t size, size_t& n, long long& age_ms)
{
	n = 0;
	const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return errno;
	struct stat st = {};
	int error = fstat(fd, &st) == 0 ? 0 : errno;
	if (!error && !S_ISREG(st.st_mode))
		error = EEXIST;
	const ssize_t got = error ? 0 : read(fd, buf, size);
	close(fd);
	if (got > 0)
		n = static_cast<size_t>(got);
	timespec now{};
	(void)clock_gettime(CLOCK_REALTIME, &now);
	age_ms = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000 +
		 (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000;
	if (age_ms < 0)
		age_ms = -age_ms;
	return error;
}

// The new lock made the owner's, held and written.
int fill(int fd, uid_t uid, gid_t gid, const char* data, size_t n)
{
	// As root in another user's folder: the user's, so that the user's own
	// programs can take over a lock typra left.
	if (geteuid() == 0 && fchown(fd, uid, gid) != 0)
		return errno;
	if (flock(fd, LOCK_EX | LOCK_NB) != 0)
		return errno;
	const ssize_t wrote = write(fd, data, n);
	if (wrote != static_cast<ssize_t>(n))
		return wrote < 0 ? errno : EIO;
	return 0;
}

// Someone else's lock: 0 once it is gone (stale and removed, or let go
// meanwhile), EEXIST while it is held, or errno.
int clear_stale(int dir, const char* name, lock_holder& who)
{
	char text[512];
	size_t got = 0;
	long long age = 0;
	const int error = read_lock(dir, name, text, sizeof text, got, age);
	if (error == ENOENT)
		return 0;
	if (error)
		return error;
	if (!stale_lock(text, got, age, who) || !remove_stale(dir, name))
		return EEXIST;
	return 0;
}

}  // namespace

int lockfile::take(int dir, const char* name, uid_t uid, gid_t gid, lock_holder& who)
{
	char data[256];
	const size_t n = lock_contents(data, sizeof data);
	if (n == 0)
		return ENAMETOOLONG;
	// Twice: a stale lock removed, then the try again.
	for (int i = 0; i < 2; ++i) {
		const int fd =
			openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		if (fd >= 0) {
			dir_ = dir;
			fd_ = fd;
			copy(name_, sizeof name_, name);
			const int error = fill(fd, uid, gid, data, n);
			if (error)
				release();
			return error;
		}
		if (errno != EEXIST)
			return errno;
		const int error = clear_stale(dir, name, who);
		if (error)
			return error;
	}
	return EEXIST;
}

void lockfile::release()
{
	if (fd_ < 0)
		return;
	unlinkat(dir_, name_, 0);
	close(fd_);
	fd_ = -1;
	dir_ = -1;
}

}  // namespace typra
