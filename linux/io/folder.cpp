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
constexpr int most_links = 40;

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
		size_t n = 0;
		while (at_[n] && at_[n] != '/')
			++n;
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
int make_folder(int at, const char* name)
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
int check_link(int at, const char* name, const struct stat& link, bool& dangling)
{
	struct stat target = {};
	dangling = false;
	if (fstatat(at, name, &target, 0) != 0) {
		dangling = errno == ENOENT;
		return dangling ? 0 : errno;
	}
	return link.st_uid == 0 || link.st_uid == target.st_uid ? 0 : foreign_link;
}

// One walk from / down the path, a name at a time.
class walk {
public:
	walk(rest& left, bool make, bool follow, folder& f)
	    : left_(left), make_(make), follow_(follow), f_(f)
	{}
	~walk()
	{
		if (at_ >= 0)
			close(at_);
	}
	walk(const walk&) = delete;
	walk& operator=(const walk&) = delete;

	int run()
	{
		int error = reopen(at_, AT_FDCWD, "/");
		bool last = false;
		bool done = false;
		while (!error && !done && left_.next(name_, last))
			error = step(last, done);
		if (!error && !name_[0])
			error = EISDIR;
		return error ? error : finish();
	}

private:
	// 0 or an error; done once at the file's own name.
	int step(bool last, bool& done)
	{
		// A folder on the way opens as one (O_NOFOLLOW refuses a link, which
		// is then looked at below): one call where two were.
		if (!last && reopen(at_, at_, name_) == 0)
			return 0;
		struct stat st = {};
		if (fstatat(at_, name_, &st, AT_SYMLINK_NOFOLLOW) != 0)
			return absent(errno, last, done);
		if (!S_ISLNK(st.st_mode) || (last && !follow_)) {
			done = last;
			return last ? 0 : reopen(at_, at_, name_);
		}
		return through_link(st, last, done);
	}
	int absent(int error, bool last, bool& done)
	{
		if (error == ENOENT && last) {
			done = true;
			return 0;
		}
		if (error == ENOENT && make_)
			error = make_folder(at_, name_);
		return error ? error : reopen(at_, at_, name_);
	}
	int through_link(const struct stat& st, bool last, bool& done)
	{
		bool dangling = false;
		const int error = check_link(at_, name_, st, dangling);
		if (error)
			return error;
		if (dangling && last) {
			done = true;
			return 0;
		}
		char to[PATH_MAX];
		const ssize_t n = readlinkat(at_, name_, to, sizeof to);
		if (n <= 0 || static_cast<size_t>(n) >= sizeof to || ++links_ > most_links ||
			!left_.splice(to, static_cast<size_t>(n)))
			return n < 0 ? errno : ELOOP;
		f_.link = f_.link || last;
		return left_.absolute() ? reopen(at_, AT_FDCWD, "/") : 0;
	}
	// The folder walked to, opened into f.
	int finish()
	{
		struct stat st = {};
		f_.fd = openat(at_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (f_.fd < 0 || fstat(f_.fd, &st) != 0)
			return errno;
		f_.uid = st.st_uid;
		f_.gid = st.st_gid;
		memcpy(f_.name, name_, sizeof name_);
		return 0;
	}

	rest& left_;
	bool make_;
	bool follow_;
	folder& f_;
	int at_ = -1;
	int links_ = 0;
	char name_[NAME_MAX + 1] = "";
};

}  // namespace

int open_folder(const char* path, bool make, folder& f, bool follow)
{
	static rest left;
	if (path[0] != '/')
		return not_absolute;
	if (!left.set(path))
		return ENAMETOOLONG;
	f.link = false;
	walk w(left, make, follow, f);
	return w.run();
}

}  // namespace typra
