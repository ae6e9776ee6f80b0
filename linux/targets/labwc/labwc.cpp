#include "linux/targets/labwc/labwc.h"

#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/peerio.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/labwc/labwcio.h"
#include "linux/targets/labwc/rcxml.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const file = "labwc/rc.xml";
// Larger than any rc.xml people keep (labwc's own example is 30 KB), and
// room for what typra adds.
constexpr size_t filesize = size_t{256} * 1024;
constexpr size_t addsize = 1024;
char before[filesize];
char after[filesize + addsize];
char check[filesize + addsize];

const char* faultof(rcxmlfault f)
{
	switch (f) {
	case rcxmlfault::malformed:
		return "is not well-formed XML; typra changes nothing in it";
	case rcxmlfault::encoding:
		return "is not in UTF-8 or another ASCII-compatible encoding (UTF-16?); typra "
		       "changes "
		       "nothing in it";
	case rcxmlfault::toolarge:
		return "is larger than typra edits";
	case rcxmlfault::notlabwc:
		return "has a root other than labwc_config, which labwc doesn't read; typra "
		       "changes "
		       "nothing in it";
	default:
		return "can't be read";
	}
}

bool labwcnamed(labwcio& io, int pid)
{
	char name[16];
	unsigned owner = 0;
	return pid > 0 && io.comm(pid, name, sizeof name) == 0 && strcmp(name, "labwc") == 0 &&
	       io.owner(pid, owner) == 0 && owner == io.uid();
}

// The user's rc.xml, else the system's that labwc reads in its place: into
// before, with its length; ENOENT when neither is there.
int readbase(labwcio& io, const char* path, size_t& n)
{
	const int error = io.read(path, before, sizeof before, n);
	if (error != ENOENT)
		return error;
	const char* dirs = io.env("XDG_CONFIG_DIRS");
	if (!dirs)
		dirs = "/etc/xdg";
	while (*dirs) {
		const char* end = strchr(dirs, ':');
		const size_t len = end ? static_cast<size_t>(end - dirs) : strlen(dirs);
		char system[PATH_MAX];
		text p(system, sizeof system);
		char dir[PATH_MAX];
		copy(dir, len + 1 < sizeof dir ? len + 1 : sizeof dir, dirs);
		p.add(dir);
		p.add("/");
		p.add(file);
		if (len > 0 && !p.cut() && io.read(system, before, sizeof before, n) == 0)
			return 0;
		dirs += len;
		if (*dirs == ':')
			++dirs;
	}
	n = 0;
	return ENOENT;
}

}  // namespace

bool labwcpid(labwcio& io, const session& s, int& pid, char* detail, size_t size)
{
	text out(detail, size);
	const char* given = io.env("LABWC_PID");
	if (given) {
		char* end = nullptr;
		const long n = strtol(given, &end, 10);
		if (*end == '\0' && n > 0 && n <= INT_MAX && labwcnamed(io, static_cast<int>(n))) {
			pid = static_cast<int>(n);
			return true;
		}
	}
	// LABWC_PID unset, or left from a labwc that has ended: whoever serves
	// the socket.
	char path[PATH_MAX];
	text socket(path, sizeof path);
	if (s.waylanddisplay && s.waylanddisplay[0] != '/' && s.runtimedir) {
		socket.add(s.runtimedir);
		socket.add("/");
	}
	socket.add(s.waylanddisplay ? s.waylanddisplay : "");
	peercred found{};
	const int error = s.waylanddisplay && !socket.cut() ? io.peer(path, found) : ENOENT;
	if (error == 0 && labwcnamed(io, found.pid)) {
		pid = found.pid;
		return true;
	}
	out.add("labwc's process was not found (");
	if (given) {
		out.add("LABWC_PID=");
		out.clean(given);
		out.add(" is no labwc of this user's, ");
	}
	if (error != 0) {
		out.add("the Wayland socket: ");
		out.add(strerror(error));
	} else {
		out.add("the Wayland socket's server is not visible here");
	}
	out.add("); run labwc --reconfigure in the session");
	return false;
}

bool labwcapply(labwcio& io, const session& s, const setting& want, char* detail, size_t size)
{
	text out(detail, size);
	char path[PATH_MAX];
	int error = configpath(file, path, sizeof path);
	if (error != 0) {
		out.add(fileerror(error));
		return false;
	}
	size_t n = 0;
	error = readbase(io, path, n);
	if (error != 0 && error != ENOENT) {
		out.clean(path);
		out.add(": ");
		out.add(fileerror(error));
		return false;
	}
	// labwc's repeatRate is a whole number a second: the nearest to the AT
	// table's (2.0 and 30.0 exactly for the presets).
	const int rate = want.rate;
	rcxmlfault fault = rcxmlfault::none;
	const size_t len = rcxmlsetrepeat(before, n, rate, want.delay, after, sizeof after, fault);
	if (len == 0) {
		out.clean(path);
		out.add(" ");
		out.add(faultof(fault));
		return false;
	}
	error = io.write(path, after, len);
	if (error != 0) {
		out.add("can't write ");
		out.clean(path);
		out.add(": ");
		out.add(fileerror(error));
		return false;
	}
	size_t back = 0;
	rcxmlrepeat held{-1, -1};
	error = io.read(path, check, sizeof check, back);
	if (error != 0 || !rcxmlread(check, back, held, fault) || held.rate != rate ||
		held.delay != want.delay) {
		out.clean(path);
		out.add(error != 0 ? ": can't be read back: " : " does not hold the new repeat");
		if (error != 0)
			out.add(fileerror(error));
		return false;
	}
	int pid = 0;
	char why[300];
	if (!labwcpid(io, s, pid, why, sizeof why)) {
		out.add("rc.xml holds it but labwc was not told: ");
		out.add(why);
		return false;
	}
	error = io.reload(pid);
	if (error != 0) {
		out.add("rc.xml holds it but labwc was not told: ");
		out.add(strerror(error));
		return false;
	}
	return true;
}

namespace {

const char* const comms[] = {"labwc", nullptr};
const signs labwc = {comms, nullptr, nullptr, false};

bool labwctargetapply(const session& s, const setting& want, char* detail, size_t size)
{
	systemlabwc io;
	return labwcapply(io, s, want, detail, size);
}

}  // namespace

const target labwctarget = {"labwc", kind::desktop, nullptr, labwctargetapply, &labwc, true};

}  // namespace typra
