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
char foundsocket[108];  // sockaddr_un's sun_path
char swaysocket[108];
char ownername[64];
char xserver[16];

// The local socket of an X display: ":N", ":N.S" or "unix:N" is
// @/tmp/.X11-unix/XN, the abstract name libxcb tries first, beside the path
// after the @ (the X server's own convention); false for any other.
bool xsocket(const char* display, char* path, size_t size)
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
int digitsof(const char* value)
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
void findswaysock(sessionio& io, session& s, unsigned uid, int pid)
{
	if (!s.runtimedir || pid <= 0)
		return;
	text path(swaysocket, sizeof swaysocket);
	path.add(s.runtimedir);
	path.add("/sway-ipc.");
	path.number(uid);
	path.add(".");
	path.number(static_cast<unsigned>(pid));
	path.add(".sock");
	peercred who{};
	if (!path.full() && io.peer(swaysocket, who) == 0 && who.pid == pid)
		s.swaysock = swaysocket;
}

// The lowest-numbered live Wayland socket in the user's runtime dir served
// by the user's own compositor: what a shell without session variables
// (ssh) is left with. Every wayland-N there is tried, stale ones passed by.
int findwayland(sessionio& io, session& s, unsigned uid)
{
	for (long n = io.nextwayland(s.runtimedir, -1); n >= 0;
		n = io.nextwayland(s.runtimedir, n)) {
		text path(foundsocket, sizeof foundsocket);
		path.add(s.runtimedir);
		path.add("/wayland-");
		path.number(static_cast<unsigned>(n));
		peercred who{};
		if (path.full() || io.peer(foundsocket, who) != 0 ||
			who.uid != static_cast<int>(uid))
			continue;
		s.waylanddisplay = foundsocket;
		s.foundwayland = true;
		if (who.pid == 0)
			s.compositorerror = nopid;
		else
			s.compositorerror = io.comm(who.pid, compositor, sizeof compositor);
		if (s.compositorerror == 0 && compositor[0])
			s.compositor = compositor;
		// SWAYSOCK, when given, is the user's word for sway's socket.
		const signs* served = compositordesktop(s);
		if (served && served->swaysock && !s.swaysock)
			findswaysock(io, s, uid, who.pid);
		return who.uid;
	}
	return -1;
}

// The desktops whose session process, as its variable names it, is one of
// uid's running under its own name: a variable alone is no sign, as it
// outlives the process and crosses into other sessions.
void findleaders(sessionio& io, session& s, unsigned uid)
{
	for (int i = 0; i < s.nknown; ++i) {
		const signs& d = *s.known[i];
		if (!d.pidvar || !d.pidcomm)
			continue;
		const int pid = digitsof(io.env(d.pidvar));
		char name[16];
		unsigned owner = 0;
		if (pid > 0 && io.comm(pid, name, sizeof name) == 0 &&
			strcmp(name, d.pidcomm) == 0 && io.owner(pid, owner) == 0 && owner == uid) {
			s.leaders |= 1u << i;
			s.leader = pid;
		}
	}
}

// The first of the users serving the session that is not uid, or -1.
int findowner(sessionio& io, session& s, unsigned uid, int waylanduid)
{
	const int self = static_cast<int>(uid);
	char path[108];
	// On Wayland its socket tells; a connection to an Xwayland started on
	// demand would start it.
	if (s.display && !s.waylanddisplay && xsocket(s.display, path, sizeof path)) {
		peercred who{};
		if (io.peer(path, who) == 0 || io.peer(path + 1, who) == 0) {
			s.xowner = who.uid;
			if (who.pid != 0 && io.comm(who.pid, xserver, sizeof xserver) == 0)
				s.xserver = xserver;
		}
	}
	int busuid = -1;
	if (bussocket(io.env("DBUS_SESSION_BUS_ADDRESS"), s.runtimedir, path, sizeof path)) {
		peercred who{};
		if (io.peer(path, who) == 0)
			busuid = who.uid;
	}
	// An X server running as root serves whoever logged in on it.
	const int xuid = s.xowner > 0 ? s.xowner : -1;
	// The runtime dir is its user's, even where its sockets can't be
	// reached from here (su into another user's session).
	unsigned diruid = 0;
	const int runuid = s.runtimedir && io.dirowner(s.runtimedir, diruid) == 0
				   ? static_cast<int>(diruid)
				   : -1;
	// Last, the user sudo was run by, where no socket tells (Xorg as root,
	// the bus's address dropped): sudo keeps the session's variables.
	const int sudouid = digitsof(io.env("SUDO_UID"));
	const int owners[] = {waylanduid, xuid, busuid, runuid, sudouid};
	for (const int owner : owners)
		if (owner >= 0 && owner != self)
			return owner;
	return -1;
}

}  // namespace

session readsession(sessionio& io, const signs* const* known, int nknown)
{
	session s{};
	s.known = known;
	s.nknown = nknown < 32 ? nknown : 32;
	s.display = io.env("DISPLAY");
	s.waylanddisplay = io.env("WAYLAND_DISPLAY");
	s.currentdesktop = io.env("XDG_CURRENT_DESKTOP");
	s.swaysock = io.env("SWAYSOCK");
	const unsigned uid = io.uid();
	const char* given = io.env("XDG_RUNTIME_DIR");
	s.runtimedir = runtimedir(io);
	int waylanduid = -1;
	if (s.waylanddisplay) {
		// libwayland itself looks only under XDG_RUNTIME_DIR.
		peercred server{0, -1};
		s.compositorerror = findcompositor(
			io, given, s.waylanddisplay, compositor, sizeof compositor, &server);
		waylanduid = server.uid;
		if (s.compositorerror == 0 && compositor[0])
			s.compositor = compositor;
		// No SWAYSOCK where sway serves the socket (a terminal that D-Bus,
		// tmux or a user service started): that sway's own.
		const signs* served = compositordesktop(s);
		if (served && served->swaysock && !s.swaysock && server.uid >= 0)
			findswaysock(io, s, static_cast<unsigned>(server.uid), server.pid);
	} else if (!s.display && s.runtimedir) {
		waylanduid = findwayland(io, s, uid);
	}
	// Off Wayland a desktop's own session process tells, else the
	// desktops' services on the bus, before the variable.
	if (!s.waylanddisplay)
		findleaders(io, s, uid);
	if (!s.waylanddisplay && !s.leaders)
		s.busdesktops = io.busowned(
			io.env("DBUS_SESSION_BUS_ADDRESS"), s.runtimedir, s.known, s.nknown);
	s.desktops = finddesktops(s);
	if (s.desktops != 0) {
		s.owner = findowner(io, s, uid, waylanduid);
		if (s.owner >= 0 &&
			io.username(static_cast<unsigned>(s.owner), ownername, sizeof ownername))
			s.ownername = ownername;
	}
	s.vt = io.vt();
	return s;
}

session readsession(const signs* const* known, int nknown)
{
	systemsession io;
	return readsession(io, known, nknown);
}

}  // namespace typra
