/*
 * Builds paths to settings files from the environment, reads such files whole into a caller's
 * buffer, and replaces files in one step. Reading joins the two ends: the path is built first,
 * then the file is opened, checked and read, and a failure at either step becomes one line of
 * text. Writing goes through a temporary file beside the target, in a fixed order: write, sync,
 * rename, sync the directory. Errors travel as plain ints, 0 for success, but make_temp returns a
 * descriptor or a negated errno.
 */
#include "linux/io/userfile.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/io/env.h"
#include "linux/io/errors.h"
#include "text/text.h"

namespace typra {

int config_path(const char* file, char* path, size_t size)
{
	return config_from(raw_variable("XDG_CONFIG_HOME"), raw_variable("HOME"), file, path, size);
}

int config_from(const char* config, const char* home, const char* file, char* path, size_t size)
{
	text out(path, size);
	if (config && config[0] == '/') {
		out.add(config);
	} else if (home && *home) {
		out.add(home);
		out.add("/.config");
	} else {
		return no_home;
	}
	out.add("/");
	out.add(file);
	// A path that lost its tail could name some other file, so a cut one is reported as an error.
	return out.cut() ? ENAMETOOLONG : 0;
}

int config_dir(const char* dirs, int i, const char* file, char* path, size_t size)
{
	if (!dirs || !*dirs)
		dirs = "/etc/xdg";
	for (const char* p = dirs; *p;) {
		const size_t len = strcspn(p, ":");
		// The count goes down only at absolute entries, since the test for '/' comes first. With
		// "rel:/b::./c:/d" and i = 1, /b takes i to 0, the empty entry and ./c leave it alone, and
		// /d is the match.
		if (p[0] == '/' && i-- == 0) {
			text out(path, size);
			char dir[PATH_MAX];
			if (len >= sizeof dir)
				return ENAMETOOLONG;
			memcpy(dir, p, len);
			dir[len] = '\0';
			out.add(dir);
			out.add("/");
			out.add(file);
			return out.cut() ? ENAMETOOLONG : 0;
		}
		p += len;
		if (*p == ':')
			++p;
	}
	return ENOENT;
}

int read_file(const char* path, void* buf, size_t size, size_t& n, links l)
{
	n = 0;
	// O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
	// terminal from becoming the controlling one.
	const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
			  (l == links::refuse ? O_NOFOLLOW : 0);
	const int fd = open(path, flags);
	if (fd < 0)
		return errno;
	struct stat st;
	// Checked on the open descriptor, so the file that was checked is the one that is read, even
	// if the path is changed meanwhile.
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		return not_regular;
	}
	if (static_cast<unsigned long long>(st.st_size) > size) {
		close(fd);
		return EFBIG;
	}
	char* p = static_cast<char*>(buf);
	int error = 0;
	// The size can change while it is read: it stops at size all the same.
	for (;;) {
		char extra;
		// With buf full, one more byte is asked for to tell the end of the file from a file that
		// has grown. For size 3 and "abc", the first read fills buf and the second returns 0:
		// success.
		const ssize_t got = n < size ? read(fd, p + n, size - n) : read(fd, &extra, 1);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			error = errno;
			break;
		}
		if (got == 0)
			break;
		if (n == size) {
			error = EFBIG;
			break;
		}
		n += static_cast<size_t>(got);
	}
	close(fd);
	return error;
}

const char* file_error(int error)
{
	switch (error) {
	case ELOOP:
		return "a symbolic link, not followed";
	case EFBIG:
		return "larger than typra reads";
	case ENAMETOOLONG:
		return "the path is longer than typra takes";
	default:
		return error_text(error);
	}
}

bool read_settings(const char* file, void* buf, size_t size, settings_file& f, const char* lead,
	char* detail, size_t detail_size, links l)
{
	text out(detail, detail_size);
	out.add(lead);
	int error = config_path(file, f.path, sizeof f.path);
	// Nothing was added to f.path in this case, so the message leaves the path out.
	if (error == no_home) {
		out.add(file_error(error));
		return false;
	}
	if (error == 0)
		error = read_file(f.path, buf, size, f.n, l);
	if (error) {
		out.add(f.path);
		out.add(": ");
		out.add(file_error(error));
		return false;
	}
	// The lead was written before the outcome was known; success takes it back.
	if (detail_size > 0)
		detail[0] = '\0';
	return true;
}

void not_hold(
	const settings_file& f, const char* what, const char* after, char* detail, size_t size)
{
	text out(detail, size);
	out.add(f.path);
	out.add(" does not hold ");
	out.add(what);
	out.add(" ");
	out.add(after);
}

namespace {

// Makes each missing directory on the way to path's own, 0700: a user's
// config and runtime folders are theirs alone.
int make_parents(const char* path)
{
	char dir[PATH_MAX];
	const size_t n = strlen(path);
	if (n >= sizeof dir)
		return ENAMETOOLONG;
	memcpy(dir, path, n + 1);
	// Starts after the first character so that a leading '/' is not cut to an empty name. "/a/b/c"
	// makes /a, then /a/b; c has no slash after it and is left to the caller.
	for (char* p = dir + 1; *p; ++p) {
		if (*p != '/')
			continue;
		*p = '\0';
		if (mkdir(dir, 0700) != 0 && errno != EEXIST)
			return errno;
		*p = '/';
	}
	return 0;
}

int write_all(int fd, const void* data, size_t n)
{
	const char* p = static_cast<const char*>(data);
	while (n > 0) {
		// A write may take only part of the data; the loop goes on from where it stopped.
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

int sync_dir(const char* dir)
{
	const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	const int error = fsync(fd) == 0 ? 0 : errno;
	close(fd);
	return error;
}

// A new file next to target, named after it and this process; for a file
// being replaced 0600 until its mode is set, else the umask's mode.
int make_temp(const char* target, bool replacing, char* temp, size_t size)
{
	const unsigned pid = static_cast<unsigned>(getpid());
	for (unsigned i = 0; i < 100; ++i) {
		text t(temp, size);
		t.add(target);
		t.add(".typra-");
		t.number(pid);
		t.add("-");
		t.number(i);
		if (t.used() + 1 >= size)
			return -ENAMETOOLONG;
		// O_EXCL refuses a name that exists, and the next number is tried, up to 100 of them.
		// Another error ends the search.
		const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
			replacing ? 0600 : 0666);
		if (fd >= 0 || errno != EEXIST)
			return fd >= 0 ? fd : -errno;
	}
	return -EEXIST;
}

}  // namespace

int write_atomic(const char* path, const void* data, size_t n)
{
	char target[PATH_MAX];
	struct stat st = {};
	const bool replacing = stat(path, &st) == 0;
	if (replacing) {
		// The resolved name is what gets renamed over; renaming over path itself would replace a
		// link instead of its file.
		if (!realpath(path, target))
			return errno;
	} else if (errno == ENOENT) {
		// A dangling link names no file to keep; write at the path itself.
		text t(target, sizeof target);
		t.add(path);
		if (t.used() + 1 >= sizeof target)
			return ENAMETOOLONG;
		const int error = make_parents(target);
		if (error)
			return error;
	} else {
		return errno;
	}
	char temp[PATH_MAX];
	const int fd = make_temp(target, replacing, temp, sizeof temp);
	if (fd < 0)
		return -fd;
	// fchmod is not subject to the umask, so the old permission bits come back exactly.
	int error = replacing && fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
	if (!error)
		error = write_all(fd, data, n);
	// Synced before the rename, or a crash could leave the name on a file whose data never reached
	// the disk.
	if (!error && fsync(fd) != 0)
		error = errno;
	if (close(fd) != 0 && !error)
		error = errno;
	if (!error && rename(temp, target) != 0)
		error = errno;
	if (error) {
		unlink(temp);
		return error;
	}
	// Cuts target down to its directory: "/etc/x" gives "/etc", "/x" keeps its slash as "/", and a
	// bare "x" gives ".".
	char* slash = strrchr(target, '/');
	if (slash == target) {
		slash[1] = '\0';
	} else if (slash) {
		*slash = '\0';
	} else {
		copy(target, sizeof target, ".");
	}
	return sync_dir(target);
}

}  // namespace typra
