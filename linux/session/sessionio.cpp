#include "linux/session/sessionio.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "linux/io/dbus.h"
#include "linux/io/dbusio.h"
#include "linux/io/deadline.h"
#include "linux/io/socket.h"
#include "linux/io/userfile.h"
#include "linux/session/desktop.h"
#include "linux/session/peerio.h"
#include "text/text.h"

namespace typra {

int systemsession::peer(const char* path, peercred& who)
{
	const bool abstract = path[0] == '@';
	const int fd = unixconnect(path + (abstract ? 1 : 0), abstract);
	if (fd < 0)
		return -fd;
	ucred cred{};
	socklen_t len = sizeof cred;
	const int error = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? 0 : errno;
	close(fd);
	who.pid = cred.pid;
	who.uid = static_cast<int>(cred.uid);
	return error;
}

int systemsession::comm(int pid, char* name, size_t size)
{
	char path[32];
	text out(path, sizeof path);
	out.add("/proc/");
	out.number(static_cast<unsigned>(pid));
	out.add("/comm");
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	const ssize_t n = read(fd, name, size - 1);
	const int error = errno;
	close(fd);
	if (n <= 0)
		return n < 0 ? error : ESRCH;
	name[n] = '\0';
	if (name[n - 1] == '\n')
		name[n - 1] = '\0';
	return 0;
}

const char* systemsession::env(const char* name)
{
	const char* value = getenv(name);
	return value && *value ? value : nullptr;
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

bool systemsession::owndir(const char* dir, unsigned uid)
{
	struct stat st = {};
	return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

int systemsession::waylandsockets(const char* dir, socketname* names, int max)
{
	DIR* d = opendir(dir);
	if (!d)
		return 0;
	int n = 0;
	while (const dirent* e = readdir(d)) {
		const char* name = e->d_name;
		const size_t len = strlen(name);
		if (strncmp(name, "wayland-", 8) != 0 || len >= sizeof(socketname) ||
			(e->d_type != DT_SOCK && e->d_type != DT_UNKNOWN))
			continue;
		// Kept in name order, the first ones.
		int at = n;
		while (at > 0 && strcmp(names[at - 1], name) > 0)
			--at;
		if (at >= max)
			continue;
		const int last = n < max ? n : max - 1;
		for (int i = last; i > at; --i)
			memcpy(names[i], names[i - 1], sizeof(socketname));
		memcpy(names[at], name, len + 1);
		if (n < max)
			++n;
	}
	closedir(d);
	return n;
}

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
		static_cast<size_t>(n), replies, budgetfor(busdeadline).ms);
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

int systemsession::owner(int pid, unsigned& uid)
{
	char path[32];
	text out(path, sizeof path);
	out.add("/proc/");
	out.number(static_cast<unsigned>(pid));
	struct stat st = {};
	if (stat(path, &st) != 0)
		return errno;
	uid = st.st_uid;
	return 0;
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
