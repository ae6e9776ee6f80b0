#include "linux/targets/x11/xauthority.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace typra {

namespace {

// An entry: family, then address, number, name and data, each a 16-bit
// length and its bytes; every number most significant byte first (Xau).
struct field {
	const uint8_t* bytes;
	size_t len;
};

struct reader {
	const uint8_t* p;
	size_t left;

	bool get16(unsigned& v)
	{
		if (left < 2)
			return false;
		v = static_cast<unsigned>(p[0]) << 8 | p[1];
		p += 2;
		left -= 2;
		return true;
	}
	bool get(field& f)
	{
		unsigned len = 0;
		if (!get16(len) || len > left)
			return false;
		f = {p, len};
		p += len;
		left -= len;
		return true;
	}
};

bool same(const field& f, const void* bytes, size_t len)
{
	return f.len == len && (len == 0 || memcmp(f.bytes, bytes, len) == 0);
}

}  // namespace

bool findcookie(
	const uint8_t* file, size_t n, const xauthkey& key, const uint8_t*& data, size_t& datalen)
{
	data = nullptr;
	datalen = 0;
	reader r{file, n};
	for (;;) {
		unsigned family = 0;
		field address{};
		field number{};
		field name{};
		field value{};
		if (!r.get16(family) || !r.get(address) || !r.get(number) || !r.get(name) ||
			!r.get(value))
			return false;
		const bool where =
			family == familywild ||
			(family == key.family && same(address, key.address, key.addresslen));
		const bool display =
			number.len == 0 || same(number, key.number, strlen(key.number));
		if (where && display && same(name, cookiename, sizeof cookiename - 1)) {
			data = value.bytes;
			datalen = value.len;
			return true;
		}
	}
}

bool xauthoritypath(const char* xauthority, const char* home, char* path, size_t size)
{
	const char* dir = nullptr;
	const char* file = xauthority;
	if (!file || !*file) {
		if (!home || !*home)
			return false;
		dir = home;
		file = "/.Xauthority";
	}
	const int n = snprintf(path, size, "%s%s", dir ? dir : "", file);
	return n >= 0 && static_cast<size_t>(n) < size;
}

int readxauthority(const char* path, uint8_t* buf, size_t size, size_t& n)
{
	n = 0;
	// Looked at before it is opened, so no FIFO or device is ever opened;
	// looked at again once open, in case it was swapped in between.
	struct stat st {};
	if (stat(path, &st) != 0)
		return errno;
	if (!S_ISREG(st.st_mode))
		return notregular;
	if (static_cast<unsigned long long>(st.st_size) > size)
		return EFBIG;
	const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	int error = 0;
	if (fstat(fd, &st) != 0)
		error = errno;
	else if (!S_ISREG(st.st_mode))
		error = notregular;
	while (error == 0) {
		uint8_t extra = 0;
		const ssize_t got = n < size ? read(fd, buf + n, size - n) : read(fd, &extra, 1);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			error = errno;
		else if (got == 0)
			break;
		else if (n == size)
			error = EFBIG;
		else
			n += static_cast<size_t>(got);
	}
	close(fd);
	return error;
}

}  // namespace typra
