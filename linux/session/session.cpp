#include "linux/session/session.h"

#include <string.h>

#include "linux/io/dbusaddress.h"
#include "linux/io/errors.h"
#include "linux/io/peerio.h"
#include "linux/io/runtimedir.h"
#include "linux/session/compositor.h"
#include "linux/session/desktop.h"
#include "linux/session/sessionio.h"
#include "text/text.h"

namespace typra {

namespace {

// What the session points at; up to 15 bytes in /proc/PID/comm.
char compositor[16];
char found_socket[108];  // sockaddr_un's sun_path
char sway_socket[108];
char owner_name[64];
char xserver[16];

// The local socket of an X display: ":N", ":N.S" or "unix:N" is
// @/tmp/.X11-unix/XN, the abstract name libxcb tries first, beside the path
// after the @ (the X server's own convention); false for any other.
bool x_socket(const char* display, char* path, size_t size)
{
	const char* colon = strrchr(display, ':');
	if (!colon)
		return false;
	const size_t host = static_cast<size_t>(colon - display);
	if (host != 0 && (host != 4 || strncmp(display, "unix", 4) != 0))
		return false;
	const char* digits = colon + 1;
	const size_t n = strspn(digits, "0123456789");
	if (n == 0 || n > 9 || (digits[n] != '\0' && digits[n] != '.'))
		return false;
	text out(path, size);
	out.add("@/tmp/.X11-unix/X");
	char number[10];
	memcpy(number, digits, n);
	number[n] = '\0';
	out.add(number);
	return !out.full();
}

// A uid written in decimal, or -1.
int digits_of(const char* value)
{
	if (!value || !*value || strlen(value) > 9 || strspn(value, "0123456789") != strlen(value))
		return -1;
	int n = 0;
	for (const char* p = value; *p; ++p)
		n = n * 10 + (*p - '0');
	return n;
}

// sway's IPC socket, as sway names it in the runtime dir
// (sway-ipc.UID.PID.sock), when that very sway serves it.
void find_sway_sock(session_io& io, session& s, unsigned uid, int pid)
{
	if (!s.runtime_dir || pid <= 0)
		return;
	text path(sway_socket, sizeof sway_socket);
	path.add(s.runtime_dir);
	path.add("/sway-ipc.");
	path.number(uid);
	path.add(".");
	path.number(static_cast<unsigned>(pid));
	path.add(".sock");
	peer_cred who{};
	if (!path.full() && io.peer(sway_socket, who) == 0 && who.pid == pid)
		s.sway_sock = sway_socket;
}

// The lowest-numbered live Wayland socket in the user's runtime dir served
// by the user's own compositor: what a shell without session variables
// (ssh) is left with. Every wayland-N there is tried, stale ones passed by.
int find_wayland(session_io& io, session& s, unsigned uid)
{
	for (long n = io.next_wayland(s.runtime_dir, -1); n >= 0;
		n = io.next_wayland(s.runtime_dir, n)) {
		text path(found_socket, sizeof found_socket);
		path.add(s.runtime_dir);
		path.add("/wayland-");
		path.number(static_cast<unsigned>(n));
		peer_cred who{};
		if (path.full() || io.peer(found_socket, who) != 0 ||
			who.uid != static_cast<int>(uid))
			continue;
		s.wayland_display = found_socket;
		s.found_wayland = true;
		if (who.pid == 0)
			s.compositor_error = no_pid;
		else
			s.compositor_error = io.comm(who.pid, compositor, sizeof compositor);
		if (s.compositor_error == 0 && compositor[0])
			s.compositor = compositor;
		// SWAYSOCK, when given, is the user's word for sway's socket.
		const signs* served = compositor_desktop(s);
		if (served && served->sway_sock && !s.sway_sock)
			find_sway_sock(io, s, uid, who.pid);
		return who.uid;
	}
	return -1;
}

// The desktops whose session process, as its variable names it, is one of
// uid's running under its own name: a variable alone is no sign, as it
// outlives the process and crosses into other sessions.
void find_leaders(session_io& io, session& s, unsigned uid)
{
	for (int i = 0; i < s.n_known; ++i) {
		const signs& d = *s.known[i];
		if (!d.pid_var || !d.pid_comm)
			continue;
		const int pid = digits_of(io.env(d.pid_var));
		char name[16];
		unsigned owner = 0;
		if (pid > 0 && io.comm(pid, name, sizeof name) == 0 &&
			strcmp(name, d.pid_comm) == 0 && io.owner(pid, owner) == 0 &&
			owner == uid) {
			s.leaders |= 1u << i;
			s.leader = pid;
		}
	}
}

// The first of the users serving the session that is not uid, or -1.
int find_owner(session_io& io, session& s, unsigned uid, int wayland_uid)
{
	const int self = static_cast<int>(uid);
	char path[108];
	// On Wayland its socket tells; a connection to an Xwayland started on
	// demand would start it.
	if (s.display && !s.wayland_display && x_socket(s.display, path, sizeof path)) {
		peer_cred who{};
		if (io.peer(path, who) == 0 || io.peer(path + 1, who) == 0) {
			s.x_owner = who.uid;
			if (who.pid != 0 && io.comm(who.pid, xserver, sizeof xserver) == 0)
				s.xserver = xserver;
		}
	}
	int bus_uid = -1;
	if (bus_socket(io.env("DBUS_SESSION_BUS_ADDRESS"), s.runtime_dir, path, sizeof path)) {
		peer_cred who{};
		if (io.peer(path, who) == 0)
			bus_uid = who.uid;
	}
	// An X server running as root serves whoever logged in on it.
	const int x_uid = s.x_owner > 0 ? s.x_owner : -1;
	// The runtime dir is its user's, even where its sockets can't be
	// reached from here (su into another user's session).
	unsigned dir_uid = 0;
	const int run_uid = s.runtime_dir && io.dir_owner(s.runtime_dir, dir_uid) == 0
				    ? static_cast<int>(dir_uid)
				    : -1;
	// Last, the user sudo was run by, where no socket tells (Xorg as root,
	// the bus's address dropped): sudo keeps the session's variables.
	const int sudo_uid = digits_of(io.env("SUDO_UID"));
	const int owners[] = {wayland_uid, x_uid, bus_uid, run_uid, sudo_uid};
	for (const int owner : owners)
		if (owner >= 0 && owner != self)
			return owner;
	return -1;
}

}  // namespace

session read_session(session_io& io, const signs* const* known, int n_known)
{
	session s{};
	s.known = known;
	s.n_known = n_known < 32 ? n_known : 32;
	s.display = io.env("DISPLAY");
	s.wayland_display = io.env("WAYLAND_DISPLAY");
	s.current_desktop = io.env("XDG_CURRENT_DESKTOP");
	s.sway_sock = io.env("SWAYSOCK");
	const unsigned uid = io.uid();
	const char* given = io.env("XDG_RUNTIME_DIR");
	s.runtime_dir = runtime_dir(io);
	int wayland_uid = -1;
	if (s.wayland_display) {
		// libwayland itself looks only under XDG_RUNTIME_DIR.
		peer_cred server{0, -1};
		s.compositor_error = find_compositor(
			io, given, s.wayland_display, compositor, sizeof compositor, &server);
		wayland_uid = server.uid;
		if (s.compositor_error == 0 && compositor[0])
			s.compositor = compositor;
		// No SWAYSOCK where sway serves the socket (a terminal that D-Bus,
		// tmux or a user service started): that sway's own.
		const signs* served = compositor_desktop(s);
		if (served && served->sway_sock && !s.sway_sock && server.uid >= 0)
			find_sway_sock(io, s, static_cast<unsigned>(server.uid), server.pid);
	} else if (!s.display && s.runtime_dir) {
		wayland_uid = find_wayland(io, s, uid);
	}
	// Off Wayland a desktop's own session process tells, else the
	// desktops' services on the bus, before the variable.
	if (!s.wayland_display)
		find_leaders(io, s, uid);
	if (!s.wayland_display && !s.leaders)
		s.bus_desktops = io.bus_owned(
			io.env("DBUS_SESSION_BUS_ADDRESS"), s.runtime_dir, s.known, s.n_known);
	s.desktops = find_desktops(s);
	if (s.desktops != 0) {
		s.owner = find_owner(io, s, uid, wayland_uid);
		if (s.owner >= 0 &&
			io.username(static_cast<unsigned>(s.owner), owner_name, sizeof owner_name))
			s.owner_name = owner_name;
	}
	s.vt = io.vt();
	return s;
}

session read_session(const signs* const* known, int n_known)
{
	system_session io;
	return read_session(io, known, n_known);
}

}  // namespace typra
