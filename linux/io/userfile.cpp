#include "linux/io/userfile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "text/text.h"

namespace typra {

bool configpath(const char* file, char* path, size_t size)
{
	const char* config = getenv("XDG_CONFIG_HOME");
	const char* home = getenv("HOME");
	text out(path, size);
	if (config && *config) {
		out.add(config);
	} else if (home && *home) {
		out.add(home);
		out.add("/.config");
	} else {
		return false;
	}
	out.add("/");
	out.add(file);
	return true;
}

int readfile(const char* path, void* buf, size_t size, size_t& n)
{
	n = 0;
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	char* p = static_cast<char*>(buf);
	int error = 0;
	for (;;) {
		char extra;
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

bool readsettings(const char* file, void* buf, size_t size, settingsfile& f, const char* lead,
	char* detail, size_t detailsize)
{
	text out(detail, detailsize);
	out.add(lead);
	if (!configpath(file, f.path, sizeof f.path)) {
		out.add("neither XDG_CONFIG_HOME nor HOME is set");
		return false;
	}
	const int error = readfile(f.path, buf, size, f.n);
	if (error) {
		out.add(f.path);
		out.add(": ");
		out.add(strerror(error));
		return false;
	}
	if (detailsize > 0)
		detail[0] = '\0';
	return true;
}

void nothold(const settingsfile& f, const char* what, const char* after, char* detail, size_t size)
{
	text out(detail, size);
	out.add(f.path);
	out.add(" does not hold ");
	out.add(what);
	out.add(" ");
	out.add(after);
}

}  // namespace typra
