#include "linux/session/sessionio.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "linux/io/dbus.h"
#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbusio.h"
#include "linux/io/dbuswire.h"
#include "linux/io/deadline.h"
#include "linux/io/env.h"
#include "linux/io/runtimedir.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"

namespace typra {

const char* systemsession::env(const char* name)
{
	return variable(name);
}

unsigned systemsession::uid()
{
	return static_cast<unsigned>(geteuid());
}

// Only a virtual console answers KDGKBTYPE; it needs no privilege.
bool systemsession::vt()
{
	const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return false;
	char type = 0;
	const bool vt = ioctl(fd, KDGKBTYPE, &type) == 0;
	close(fd);
	return vt;
}

int systemsession::dirowner(const char* dir, unsigned& uid)
{
	return typra::dirowner(dir, uid);
}

long waylandnumber(const char* name)
{
	if (strncmp(name, "wayland-", 8) != 0)
		return -1;
	const char* digits = name + 8;
	const size_t n = strlen(digits);
	if (n == 0 || n > 9 || strspn(digits, "0123456789") != n || (digits[0] == '0' && n > 1))
		return -1;
	long v = 0;
	for (const char* p = digits; *p; ++p)
		v = v * 10 + (*p - '0');
	return v;
}

long systemsession::nextwayland(const char* dir, long after)
{
	DIR* d = opendir(dir);
	if (!d)
		return -1;
	long least = -1;
	while (const dirent* e = readdir(d)) {
		if (e->d_type != DT_SOCK && e->d_type != DT_UNKNOWN)
			continue;
		const long n = waylandnumber(e->d_name);
		if (n > after && (least < 0 || n < least))
			least = n;
	}
	closedir(d);
	return least;
}

namespace {

// A live bus answers NameHasOwner within a millisecond, and within tens of
// them on a machine under load (measured: over 250 ms beside the sanitizer
// builds); one that takes longer than this leaves the choice to
// XDG_CURRENT_DESKTOP, and the rows the rest of the run.
constexpr int namesdeadline = 1000;

}  // namespace

unsigned systemsession::busowned(
	const char* address, const char* runtimedir, const signs* const* known, int nknown)
{
	// NameHasOwner for each, asked at once; of[k] is the desktop call k asks for.
	constexpr int most = static_cast<int>(maxbatch);
	uint8_t bodies[most][96];
	dbuscall calls[most];
	int of[most];
	int n = 0;
	for (int i = 0; i < nknown && n < most; ++i) {
		if (!known[i]->busname)
			continue;
		dbuswriter w(bodies[n], sizeof bodies[n]);
		w.string(known[i]->busname);
		calls[n] = {dbusmethodcall, "org.freedesktop.DBus", "/org/freedesktop/DBus",
			"org.freedesktop.DBus", "NameHasOwner", "s", bodies[n],
			w.ok() ? w.used() : 0};
		of[n++] = i;
	}
	if (n == 0)
		return 0;
	dbusreply replies[most];
	systemdbus bus;
	const busoutcome what = dbusexchange(bus, address, runtimedir, calls,
		static_cast<size_t>(n), replies, budgetfor(namesdeadline).ms);
	if (what.fault != busfault::none)
		return 0;
	unsigned owned = 0;
	for (int k = 0; k < n; ++k) {
		dbusreader r(replies[k]);
		uint32_t has = 0;
		if (replies[k].signature[0] == 'b' && r.u32(has) && has)
			owned |= 1u << of[k];
	}
	return owned;
}

bool systemsession::username(unsigned uid, char* name, size_t size)
{
	static char passwd[1 << 16];
	size_t n = 0;
	const int error = readfile("/etc/passwd", passwd, sizeof passwd, n);
	if (error != 0 && error != EFBIG)
		return false;
	// name:password:uid:...
	for (size_t at = 0; at < n;) {
		const char* line = passwd + at;
		const char* end = static_cast<const char*>(memchr(line, '\n', n - at));
		const size_t len = end ? static_cast<size_t>(end - line) : n - at;
		at += len + 1;
		const char* c1 = static_cast<const char*>(memchr(line, ':', len));
		const char* c2 =
			c1 ? static_cast<const char*>(memchr(c1 + 1, ':', len - (c1 + 1 - line)))
			   : nullptr;
		if (!c2 || c1 == line)
			continue;
		unsigned value = 0;
		const char* p = c2 + 1;
		const char* stop = line + len;
		bool digits = p < stop && *p != ':';
		for (; p < stop && *p != ':'; ++p) {
			digits = digits && *p >= '0' && *p <= '9';
			value = value * 10 + static_cast<unsigned>(*p - '0');
		}
		if (digits && value == uid) {
			const size_t k = static_cast<size_t>(c1 - line);
			if (k >= size)
				return false;
			memcpy(name, line, k);
			name[k] = '\0';
			return true;
		}
	}
	return false;
}

}  // namespace typra
