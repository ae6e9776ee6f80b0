#include "linux/io/rewrite.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include "linux/io/deadline.h"
#include "linux/io/errors.h"
#include "linux/io/folder.h"
#include "linux/io/lockfile.h"
#include "linux/io/rewriteio.h"
#include "linux/io/signals.h"
#include "linux/io/userfile.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const acl_name = "system.posix_acl_access";

// The file as it was read: what a change meanwhile is told by.
struct seen {
	bool exists;
	struct stat st;
	size_t n;
	char acl[1024];
	ssize_t acl_len;  // 0: none
};

char before[rewrite_most];
char after[rewrite_most];
char again[rewrite_most];

bool same_file(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
	       a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// All of fd after the n bytes in buf: 0, EFBIG when it holds more than
// most, or errno.
int read_all(int fd, char* buf, size_t most, size_t& n)
{
	for (;;) {
		const ssize_t got = read(fd, buf + n, most - n);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return errno;
		if (got == 0)
			return 0;
		n += static_cast<size_t>(got);
		if (n == most) {
			char extra;
			return read(fd, &extra, 1) > 0 ? EFBIG : 0;
		}
	}
}

// The whole of the file named in f, never through a link: 0, ENOENT, or why
// it can't be read.
int read_in(const folder& f, char* buf, size_t most, seen& s)
{
	s.exists = false;
	s.n = 0;
	s.acl_len = 0;
	const int fd =
		openat(f.fd, f.name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return errno;
	int error = fstat(fd, &s.st) == 0 ? 0 : errno;
	if (!error && !S_ISREG(s.st.st_mode))
		error = not_regular;
	if (!error && static_cast<unsigned long long>(s.st.st_size) > most)
		error = EFBIG;
	if (!error)
		error = read_all(fd, buf, most, s.n);
	if (!error) {
		s.acl_len = fgetxattr(fd, acl_name, s.acl, sizeof s.acl);
		if (s.acl_len < 0)
			s.acl_len = errno == ENODATA || errno == ENOTSUP ? 0 : -errno;
	}
	close(fd);
	s.exists = !error;
	return error;
}

// Whether typra's user may write it: root as its owner would.
bool writable(const folder& f, const struct stat& st)
{
	const uid_t self = geteuid();
	if (self == 0 || self == st.st_uid)
		return (st.st_mode & S_IWUSR) != 0;
	return faccessat(f.fd, f.name, W_OK, AT_EACCESS) == 0;
}

// The file still the one read: the same inode, size, time and bytes (a
// file's time moves only once a clock tick).
bool unchanged(const folder& f, const seen& s, const char* bytes)
{
	struct stat now = {};
	const bool there = fstatat(f.fd, f.name, &now, AT_SYMLINK_NOFOLLOW) == 0;
	if (there != s.exists)
		return false;
	if (!there)
		return true;
	if (!same_file(now, s.st))
		return false;
	static seen later;
	static char text[rewrite_most];
	return read_in(f, text, sizeof text, later) == 0 && later.n == s.n &&
	       memcmp(text, bytes, s.n) == 0;
}

class out {
public:
	out(char* detail, size_t size) : t_(detail, size) {}
	text& t() { return t_; }
	rewritten say(rewritten r, const char* path, const char* what, int error = 0)
	{
		t_.add(path);
		t_.add(what);
		if (error) {
			t_.add(file_error(error));
		}
		return r;
	}

private:
	text t_;
};

// The umask is read only by setting it; cppcheck takes it for Windows' own.
mode_t new_mode()
{
	// cppcheck-suppress umaskCalled
	const mode_t mask = umask(077);
	// cppcheck-suppress umaskCalled
	umask(mask);
	return 0666 & ~mask;
}

int write_all(int fd, const char* p, size_t n)
{
	while (n > 0) {
		const ssize_t k = write(fd, p, n);
		if (k < 0 && errno == EINTR)
			continue;
		if (k < 0)
			return errno;
		p += k;
		n -= static_cast<size_t>(k);
	}
	return 0;
}

// A new file beside the old one, named after it and this process.
int make_temp(const folder& f, char* temp, size_t size)
{
	const unsigned pid = static_cast<unsigned>(getpid());
	for (unsigned i = 0; i < 100; ++i) {
		text t(temp, size);
		t.add(f.name);
		t.add(".typra-");
		t.number(pid);
		t.add("-");
		t.number(i);
		if (t.cut())
			return -ENAMETOOLONG;
		const int fd = openat(
			f.fd, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (fd >= 0 || errno != EEXIST)
			return fd >= 0 ? fd : -errno;
	}
	return -EEXIST;
}

enum class step : uint8_t { ok, owner, acl, write, changed };

// The temporary file fd made as the old one is (owner, group, mode, ACL):
// the step that failed, with its error.
step dress(int fd, const folder& f, const seen& s, int& error)
{
	const uid_t uid = s.exists ? s.st.st_uid : f.uid;
	const gid_t gid = s.exists ? s.st.st_gid : f.gid;
	struct stat made = {};
	error = fstat(fd, &made) == 0 ? 0 : errno;
	const bool chown = s.exists || geteuid() == 0;
	if (!error && chown && (made.st_uid != uid || made.st_gid != gid) &&
		fchown(fd, uid, gid) != 0) {
		error = errno;
		return step::owner;
	}
	if (!error && fchmod(fd, s.exists ? s.st.st_mode & 07777 : new_mode()) != 0)
		error = errno;
	if (!error && s.acl_len > 0 &&
		fsetxattr(fd, acl_name, s.acl, static_cast<size_t>(s.acl_len), 0) != 0) {
		error = errno;
		return step::acl;
	}
	return step::ok;
}

// The new text into a temporary file, made as the old one is (owner,
// group, mode, ACL), then renamed over it unless the file changed since s.
step replace(const folder& f, const seen& s, const char* data, size_t n, rewrite_io& io,
	const char* path, int& error)
{
	char temp[NAME_MAX + 1];
	const int fd = make_temp(f, temp, sizeof temp);
	if (fd < 0) {
		error = -fd;
		return step::write;
	}
	step st = dress(fd, f, s, error);
	if (!error)
		error = write_all(fd, data, n);
	if (!error && fsync(fd) != 0)
		error = errno;
	if (close(fd) != 0 && !error)
		error = errno;
	if (!error) {
		io.before_rename(path);
		if (!unchanged(f, s, before))
			st = step::changed;
	}
	if (!error && st == step::ok && renameat(f.fd, temp, f.fd, f.name) != 0)
		error = errno;
	if (error || st != step::ok) {
		unlinkat(f.fd, temp, 0);
		return st == step::ok ? step::write : st;
	}
	if (fsync(f.fd) != 0)
		error = errno;
	return error ? step::write : step::ok;
}

// Waits a little, within the deadline: false when it has passed.
bool pause(long long deadline)
{
	const long long left = deadline - now_ms();
	if (left <= 0)
		return false;
	const long long ms = left < 20 ? left : 20;
	const timespec ts{0, static_cast<long>(ms) * 1000000};
	nanosleep(&ts, nullptr);
	return true;
}

// Lock, read, edit, write: one try, with a change since the read noticed.
class attempt {
public:
	attempt(const rewrite_job& job, file_edit& edit, out& o, rewrite_io& io)
	    : job_(job), edit_(edit), o_(o), io_(io)
	{}
	// True when done or left alone for good; false to try again.
	bool run(rewritten& r);

private:
	bool lock_and_write(folder& f, rewritten& r);
	bool write(folder& f, rewritten& r);
	const rewrite_job& job_;
	file_edit& edit_;
	out& o_;
	rewrite_io& io_;
};

bool attempt::run(rewritten& r)
{
	folder f;
	const int error = open_folder(job_.path, false, f);
	if (error == ENOENT) {
		// No folder yet: no file, and the folders made only for a new one.
		static seen none{};
		none = seen{};
		char why[256] = "";
		const size_t n = edit_.edit(before, 0, false, after, sizeof after, why, sizeof why);
		if (n == 0) {
			r = o_.say(rewritten::refused, job_.path, " ");
			o_.t().add(why);
			return true;
		}
		const int made = open_folder(job_.path, true, f);
		if (made) {
			r = o_.say(rewritten::failed, job_.path, ": ", made);
			return true;
		}
	} else if (error) {
		r = o_.say(error == foreign_link ? rewritten::foreign : rewritten::failed,
			job_.path, ": ", error);
		return true;
	}
	return lock_and_write(f, r);
}

bool attempt::lock_and_write(folder& f, rewritten& r)
{
	if (job_.lock == lock_style::none) {
		const held_signals hold;
		return write(f, r);
	}
	folder beside;
	const bool given = job_.lock == lock_style::qlockfile && f.link;
	const int error = given ? open_folder(job_.path, false, beside, false) : 0;
	if (error) {
		r = o_.say(rewritten::failed, job_.path, ": ", error);
		return true;
	}
	const folder& at = given ? beside : f;
	char lock_name[NAME_MAX + 1];
	text l(lock_name, sizeof lock_name);
	l.add(at.name);
	l.add(".lock");
	if (l.cut()) {
		r = o_.say(rewritten::failed, job_.path, ": ", ENAMETOOLONG);
		return true;
	}
	const budget b = budget_for(lock_wait_ms);
	lock_holder who{};
	for (;;) {
		{
			const held_signals hold;
			lockfile lock;
			const int taken = lock.take(at.fd, lock_name, at.uid, at.gid, who);
			if (taken == 0)
				return write(f, r);
			if (taken != EEXIST) {
				r = o_.say(rewritten::failed, job_.path, ".lock: ", taken);
				return true;
			}
		}
		if (!pause(b.deadline))
			break;
	}
	o_.t().add(job_.path);
	o_.t().add(" is being written by ");
	o_.t().add(who.name[0] ? who.name : "another program");
	if (who.pid > 0) {
		o_.t().add(" (pid ");
		o_.t().number(static_cast<unsigned>(who.pid));
		o_.t().add(")");
	}
	o_.t().add(", which holds ");
	o_.t().add(lock_name);
	o_.t().add("; left alone");
	r = rewritten::locked;
	return true;
}

bool attempt::write(folder& f, rewritten& r)
{
	seen s{};
	const size_t most = job_.most < rewrite_most ? job_.most : rewrite_most;
	const int error = read_in(f, before, most, s);
	if (error && error != ENOENT) {
		r = o_.say(error == ELOOP ? rewritten::foreign : rewritten::unreadable, job_.path,
			": ", error == ELOOP ? foreign_link : error);
		o_.t().add("; left alone");
		return true;
	}
	if (s.exists && !writable(f, s.st)) {
		r = o_.say(rewritten::readonly, job_.path, " is read-only; left alone");
		return true;
	}
	if (s.acl_len < 0) {
		r = o_.say(rewritten::foreign, job_.path,
			"'s ACL can't be read: ", static_cast<int>(-s.acl_len));
		return true;
	}
	char why[256] = "";
	const size_t n = edit_.edit(before, s.n, s.exists, after, sizeof after, why, sizeof why);
	if (n == 0) {
		r = o_.say(rewritten::refused, job_.path, " ");
		o_.t().add(why);
		return true;
	}
	if (!s.exists || n != s.n || memcmp(before, after, n) != 0) {
		int failed = 0;
		switch (replace(f, s, after, n, io_, job_.path, failed)) {
		case step::ok:
			break;
		case step::changed:
			return false;
		case step::owner:
			r = o_.say(rewritten::foreign, job_.path, ": its owner can't be kept (",
				failed);
			o_.t().add("); left alone");
			return true;
		case step::acl:
			r = o_.say(
				rewritten::foreign, job_.path, ": its ACL can't be kept (", failed);
			o_.t().add("); left alone");
			return true;
		case step::write:
			r = o_.say(rewritten::failed, job_.path, ": can't write it: ", failed);
			return true;
		}
	}
	size_t back = 0;
	const int reread = io_.read_back(job_.path, again, sizeof again, back);
	if (reread) {
		r = o_.say(rewritten::unsure, job_.path, " can't be read back (", reread);
		o_.t().add("): it may have changed");
		return true;
	}
	if (!edit_.holds(again, back, why, sizeof why)) {
		r = o_.say(rewritten::not_hold, job_.path, " does not hold ");
		o_.t().add(why);
		o_.t().add(" after writing it");
		return true;
	}
	r = rewritten::done;
	return true;
}

}  // namespace

rewritten rewrite(
	const rewrite_job& job, file_edit& edit, char* detail, size_t size, rewrite_io& io)
{
	if (size > 0)
		detail[0] = '\0';
	for (int i = 0; i < rewrite_tries; ++i) {
		out o(detail, size);
		attempt a(job, edit, o, io);
		rewritten r = rewritten::failed;
		if (a.run(r))
			return r;
	}
	text t(detail, size);
	t.add(job.path);
	t.add(" changed while typra edited it, each of ");
	t.number(static_cast<unsigned>(rewrite_tries));
	t.add(" times; left alone");
	return rewritten::changed;
}

rewritten rewrite(const rewrite_job& job, file_edit& edit, char* detail, size_t size)
{
	system_rewrite io;
	return rewrite(job, edit, detail, size, io);
}

}  // namespace typra
