#include "linux/io/folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "linux/io/errors.h"

namespace typra {

folder::~folder()
{
	if (fd >= 0)
		close(fd);
}

namespace {

// As many links as the kernel follows in one path (MAXSYMLINKS).
constexpr int mostlinks = 40;

// What is left of the path to walk: names taken from the front, a link's
// text put in front of the rest.
class rest {
public:
	bool set(const char* path)
	{
		const size_t n = strlen(path);
		if (n >= sizeof buf_)
			return false;
		memcpy(buf_, path, n + 1);
		at_ = buf_;
		return true;
	}
	// The next name into name; false at the end.
	bool next(char* name, bool& last)
	{
		while (*at_ == '/')
			++at_;
		if (!*at_)
			return false;
		const size_t n = strcspn(at_, "/");
		if (n > NAME_MAX)
			return false;
		memcpy(name, at_, n);
		name[n] = '\0';
		at_ += n;
		const char* p = at_;
		while (*p == '/')
			++p;
		last = !*p;
		return true;
	}
	bool absolute() const { return *at_ == '/'; }
	bool splice(const char* link, size_t n)
	{
		const size_t left = strlen(at_);
		if (n + 1 + left >= sizeof buf_)
			return false;
		memmove(buf_ + n + 1, at_, left + 1);
		memcpy(buf_, link, n);
		buf_[n] = '/';
		at_ = buf_;
		return true;
	}

private:
	char buf_[PATH_MAX * 2] = "";
	const char* at_ = buf_;
};

int reopen(int& fd, int at, const char* name)
{
	const int next = openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (next < 0)
		return errno;
	if (fd >= 0)
		close(fd);
	fd = next;
	return 0;
}

// A missing folder, private, owned as the one it is made in.
int makefolder(int at, const char* name)
{
	struct stat above = {};
	if (fstat(at, &above) != 0)
		return errno;
	if (mkdirat(at, name, 0700) != 0 && errno != EEXIST)
		return errno;
	if (geteuid() == 0 &&
		fchownat(at, name, above.st_uid, above.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
		return errno;
	return 0;
}

// A link is followed only to what its owner owns, or any of root's.
int checklink(int at, const char* name, const struct stat& link, bool& dangling)
{
	struct stat target = {};
	dangling = false;
	if (fstatat(at, name, &target, 0) != 0) {
		dangling = errno == ENOENT;
		return dangling ? 0 : errno;
	}
	return link.st_uid == 0 || link.st_uid == target.st_uid ? 0 : foreignlink;
}

}  // namespace

int openfolder(const char* path, bool make, folder& f, bool follow)
{
	static rest left;
	if (path[0] != '/')
		return notabsolute;
	if (!left.set(path))
		return ENAMETOOLONG;
	int at = -1;
	int error = reopen(at, AT_FDCWD, "/");
	char name[NAME_MAX + 1] = "";
	bool last = false;
	int links = 0;
	f.link = false;
	while (!error && left.next(name, last)) {
		struct stat st = {};
		if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
			error = errno;
			if (error == ENOENT && last) {
				error = 0;
				break;
			}
			if (error == ENOENT && make)
				error = makefolder(at, name);
			if (!error)
				error = reopen(at, at, name);
			continue;
		}
		if (!S_ISLNK(st.st_mode) || (last && !follow)) {
			if (!last)
				error = reopen(at, at, name);
			if (last)
				break;
			continue;
		}
		bool dangling = false;
		error = checklink(at, name, st, dangling);
		if (error)
			break;
		if (dangling && last)
			break;
		char to[PATH_MAX];
		const ssize_t n = readlinkat(at, name, to, sizeof to);
		if (n <= 0 || static_cast<size_t>(n) >= sizeof to || ++links > mostlinks ||
			!left.splice(to, static_cast<size_t>(n))) {
			error = n < 0 ? errno : ELOOP;
			break;
		}
		f.link = f.link || last;
		if (left.absolute())
			error = reopen(at, AT_FDCWD, "/");
	}
	if (!error && !name[0])
		error = EISDIR;
	if (!error) {
		struct stat st = {};
		f.fd = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (f.fd < 0 || fstat(f.fd, &st) != 0) {
			error = errno;
		} else {
			f.uid = st.st_uid;
			f.gid = st.st_gid;
			memcpy(f.name, name, sizeof name);
		}
	}
	if (at >= 0)
		close(at);
	return error;
}

}  // namespace typra
