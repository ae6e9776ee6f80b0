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
#include "linux/io/dbuswire.h"
#include "linux/io/deadline.h"
#include "linux/io/env.h"
#include "linux/io/runtimedir.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"

namespace typra {

const char* system_session::env(const char* name)
{
	return variable(name);
}

unsigned system_session::uid()
{
	return static_cast<unsigned>(geteuid());
}

// Only a virtual console answers KDGKBTYPE; it needs no privilege.
bool system_session::vt()
{
	const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return false;
	char type = 0;
	const bool vt = ioctl(fd, KDGKBTYPE, &type) == 0;
	close(fd);
	return vt;
}

int system_session::dir_owner(const char* dir, unsigned& uid)
{
	return typra::dir_owner(dir, uid);
}

long wayland_number(const char* name)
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

long system_session::next_wayland(const char* dir, long after)
{
	DIR* d = opendir(dir);
	if (!d)
		return -1;
	long least = -1;
	while (const dirent* e = readdir(d)) {
		if (e->d_type != DT_SOCK && e->d_type != DT_UNKNOWN)
			continue;
		const long n = wayland_number(e->d_name);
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
// XDG_CURRENT_DESKTOP, and the targets the rest of the run.
constexpr int names_deadline = 1000;

}  // namespace

unsigned system_session::bus_owned(
	const char* address, const char* runtime_dir, const signs* const* known, int n_known)
{
	// NameHasOwner for each, asked at once; of[k] is the desktop call k asks for.
	constexpr int most = static_cast<int>(max_batch);
	uint8_t bodies[most][96];
	dbus_call calls[most];
	int of[most];
	int n = 0;
	for (int i = 0; i < n_known && n < most; ++i) {
		if (!known[i]->bus_name)
			continue;
		dbus_writer w(bodies[n], sizeof bodies[n]);
		w.string(known[i]->bus_name);
		calls[n] = {dbus_method_call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
			"org.freedesktop.DBus", "NameHasOwner", "s", bodies[n],
			w.ok() ? w.used() : 0};
		of[n++] = i;
	}
	if (n == 0)
		return 0;
	dbus_reply replies[most];
	// On the connection the stores' exchanges go on after it.
	const bus_outcome what = session_bus(address, runtime_dir, calls, static_cast<size_t>(n),
		replies, budget_for(names_deadline).ms);
	if (what.fault != bus_fault::none)
		return 0;
	unsigned owned = 0;
	for (int k = 0; k < n; ++k) {
		dbus_reader r(replies[k]);
		uint32_t has = 0;
		if (replies[k].signature[0] == 'b' && r.u32(has) && has)
			owned |= 1u << of[k];
	}
	return owned;
}

bool system_session::username(unsigned uid, char* name, size_t size)
{
	static char passwd[1 << 16];
	size_t n = 0;
	const int error = read_file("/etc/passwd", passwd, sizeof passwd, n);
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
