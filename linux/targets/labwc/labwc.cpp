/*
 * Sets key repeat for labwc: finds the compositor's process, works out which rc.xml it reads,
 * rewrites the repeat settings there and asks the process to reload. labwc_apply runs these steps
 * in that order through a labwc_io, and a step that fails leaves its reason in detail and stops
 * the rest. The pid taken from the Wayland socket serves twice, for the command line and for the
 * reload. A static buffer holds the system's rc.xml while a missing user file is built from it, so
 * two runs must not overlap.
 */
#include "linux/targets/labwc/labwc.h"

#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/peerio.h"
#include "linux/io/rewrite.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/labwc/labwcargs.h"
#include "linux/targets/labwc/labwcio.h"
#include "linux/targets/labwc/rcxml.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const file = "labwc/rc.xml";
// Larger than any rc.xml people keep (labwc's own example is 30 KB).
constexpr size_t file_size = size_t{256} * 1024;
static_assert(file_size <= rewrite_most, "rewrite() reads the whole file");
// Filled by read_system and then read by repeat_edit through a pointer, so nothing may refill it
// before the rewrite is over.
char base[file_size];
// A command line longer than this is not read in part.
constexpr size_t arg_size = 8192;

// Each text is a predicate with the file as its subject, so it has to follow the file's name.
const char* fault_of(rcxml_fault f)
{
	switch (f) {
	case rcxml_fault::malformed:
		return "is not well-formed XML, so labwc reads none of it";
	case rcxml_fault::encoding:
		return "is not in an encoding typra checks (UTF-8, ISO-8859-1 or ASCII)";
	case rcxml_fault::unsure:
		return "holds what typra can't read as labwc does";
	case rcxml_fault::too_large:
		return "is larger than typra edits";
	case rcxml_fault::not_labwc:
		return "has a root other than labwc_config, which labwc doesn't read";
	default:
		return "can't be read";
	}
}

void explain(text& out, const rcxml_error& e)
{
	out.add(fault_of(e.fault));
	out.add(" (");
	if (e.line > 0) {
		out.add("line ");
		out.number(e.line);
		out.add(": ");
	}
	out.add(e.why);
	out.add(")");
}

// The system's rc.xml, which labwc reads when the user has none: the first
// of XDG_CONFIG_DIRS (absolute entries only), else /etc/xdg, that can be
// read, into base: its length, 0 for none.
int read_system(labwc_io& io, size_t& n)
{
	n = 0;
	const char* dirs = io.env("XDG_CONFIG_DIRS");
	if (!dirs)
		dirs = "/etc/xdg";
	for (const char* p = dirs;; ++p) {
		size_t len = 0;
		while (p[len] != '\0' && p[len] != ':')
			++len;
		char dir[PATH_MAX];
		// One byte more than the entry, for the NUL. An entry too long for dir is cut here, then
		// skipped by the length test below.
		copy(dir, len + 1 < sizeof dir ? len + 1 : sizeof dir, p);
		char path[PATH_MAX];
		text out(path, sizeof path);
		out.add(dir);
		out.add("/");
		out.add(file);
		// Empty, relative and overlong entries are passed over; a path that was cut could name
		// some other file.
		if (len > 0 && p[0] == '/' && len < sizeof dir && !out.cut()) {
			const int error = io.read(path, base, sizeof base, n);
			// labwc goes on past one it can't open, as typra does.
			if (error == 0 || (error != ENOENT && error != EACCES && error != ENOTDIR))
				return error;
		}
		// p now stands on the ':' or the final NUL. The NUL ends the loop, so the ++p only ever
		// steps over a ':'.
		p += len;
		if (*p == '\0')
			break;
	}
	// A failed read may have changed n. Returning 0 with n == 0 means that no file was found,
	// which is no error.
	n = 0;
	return 0;
}

// The repeat into the user's rc.xml; a missing one starts from the
// system's when labwc would read that instead.
class repeat_edit final : public file_edit {
public:
	// Borrows base without copying it; the bytes must stay unchanged as long as the edit is in
	// use.
	repeat_edit(const setting& want, const char* base, size_t n)
	    : rate_(want.rate), delay_(want.delay), base_(base), n_(n)
	{}
	size_t edit(const char* old, size_t n, bool exists, char* out, size_t size, char* why,
		size_t why_size) override
	{
		rcxml_error e{};
		// exists decides, not n: a user file that is there but empty is still edited as itself.
		// When labwc was given its file by option, n_ is 0 and a missing file starts from nothing.
		const size_t len =
			exists ? rcxml_set_repeat(old, n, rate_, delay_, out, size, e)
			       : rcxml_set_repeat(base_, n_, rate_, delay_, out, size, e);
		if (len == 0) {
			text w(why, why_size);
			if (!exists)
				w.add("(from the system's rc.xml) ");
			explain(w, e);
			w.add("; typra changes nothing in it");
		}
		return len;
	}
	bool holds(const char* in, size_t n, char* why, size_t why_size) override
	{
		rcxml_repeat r{};
		rcxml_error e{};
		// The text is parsed again and both numbers must match; one that can't be parsed counts as
		// not holding them. The reason below names the values wanted, not those found.
		if (rcxml_read(in, n, r, e) && r.rate == rate_ && r.delay == delay_)
			return true;
		text w(why, why_size);
		w.add("<repeatRate>");
		w.number(static_cast<unsigned>(rate_));
		w.add("</repeatRate> and <repeatDelay>");
		w.number(static_cast<unsigned>(delay_));
		w.add("</repeatDelay>");
		return false;
	}

private:
	int rate_;
	int delay_;
	const char* base_;
	size_t n_;
};

// The rc.xml labwc pid reads: its -c FILE, DIR/rc.xml of its -C DIR, else
// the user's own; alone when labwc reads no other in its place.
bool rc_path(labwc_io& io, int pid, char* path, size_t size, bool& alone, text& out)
{
	// Static because of its size. The next call overwrites it, so c is used only within this one.
	static char args[arg_size];
	size_t n = 0;
	int error = io.cmdline(pid, args, sizeof args, n);
	labwc_config c{nullptr, nullptr};
	if (error == 0 && !labwc_args(args, n, c))
		error = EINVAL;
	if (error != 0) {
		out.add("labwc's command line (pid ");
		out.number(static_cast<unsigned>(pid));
		out.add(") can't be read: ");
		out.add(error == EINVAL ? "not as labwc reads it" : file_error(error));
		out.add("; typra can't tell which rc.xml it reads");
		return false;
	}
	// -c wins when both are given.
	const char* given = c.file ? c.file : c.dir;
	alone = given != nullptr;
	// A relative path counts from labwc's working folder; opened from here it could lead to
	// another file.
	if (given && given[0] != '/') {
		out.add("labwc was started with ");
		out.add(c.file ? "-c " : "-C ");
		// This text comes from another process's command line, so it goes through clean() and not
		// add().
		out.clean(given);
		out.add(", relative to its own folder; typra can't tell which rc.xml it reads");
		return false;
	}
	text p(path, size);
	if (c.file) {
		p.add(c.file);
	} else if (c.dir) {
		p.add(c.dir);
		p.add("/rc.xml");
	}
	if (given)
		error = p.cut() ? ENAMETOOLONG : 0;
	else
		error = config_from(io.env("XDG_CONFIG_HOME"), io.env("HOME"), file, path, size);
	if (error != 0) {
		out.add(file_error(error));
		return false;
	}
	return true;
}

}  // namespace

// Takes the process at the other end of the Wayland socket, and accepts it only if the socket's
// user, the process's user and the name labwc all agree. pid is set only on success.
bool labwc_pid(labwc_io& io, const session& s, int& pid, char* detail, size_t size)
{
	text out(detail, size);
	char path[PATH_MAX];
	text socket(path, sizeof path);
	// A bare name is looked up in the runtime folder: "wayland-1" with /run/user/1000 gives
	// /run/user/1000/wayland-1. An absolute one is used as it is.
	if (s.wayland_display && s.wayland_display[0] != '/' && s.runtime_dir) {
		socket.add(s.runtime_dir);
		socket.add("/");
	}
	socket.add(s.wayland_display ? s.wayland_display : "");
	peer_cred who{};
	// No display, or a path that was cut, counts as ENOENT and the socket is not asked.
	const int error = s.wayland_display && !socket.cut() ? io.peer(path, who) : ENOENT;
	const int found = who.pid;
	const unsigned owner = static_cast<unsigned>(who.uid);
	char name[16] = "";
	unsigned runs = 0;
	if (error == 0 && found > 0 &&
		(io.comm(found, name, sizeof name) != 0 || io.owner(found, runs) != 0))
		name[0] = '\0';
	if (error == 0 && found > 0 && owner == io.uid() && runs == io.uid() &&
		strcmp(name, "labwc") == 0) {
		pid = found;
		return true;
	}
	// LABWC_PID is not asked: another labwc, or a process that took its
	// number, may have left it in this environment.
	out.add("labwc's process was not found (");
	if (error != 0) {
		out.add("the Wayland socket: ");
		out.add(strerror(error));
	} else if (found <= 0) {
		// The kernel reports pid 0 for a peer outside the caller's PID namespace.
		out.add("the Wayland socket's server is not visible here");
	} else if (owner != io.uid() || (name[0] && runs != io.uid())) {
		out.add("the Wayland socket is served by user ");
		// Names the user that differs, the socket's before the process's.
		out.number(owner != io.uid() ? owner : runs);
		out.add("'s process");
	} else {
		out.add("the Wayland socket is served by ");
		out.clean(name[0] ? name : "a process typra can't see");
	}
	out.add("); typra changes nothing: run it in your labwc session");
	return false;
}

bool labwc_apply(labwc_io& io, const session& s, const setting& want, char* detail, size_t size)
{
	text out(detail, size);
	int pid = 0;
	// labwc_pid and io.rewrite write to detail themselves. A failure in either returns at once, so
	// out adds nothing to their text.
	if (!labwc_pid(io, s, pid, detail, size))
		return false;
	char path[PATH_MAX];
	bool alone = false;
	if (!rc_path(io, pid, path, sizeof path, alone, out))
		return false;
	size_t n = 0;
	// When alone is set labwc takes no other file in its place, so the system's is not read and n
	// stays 0.
	const int error = alone ? 0 : read_system(io, n);
	if (error != 0) {
		out.add("the system's rc.xml can't be read: ");
		out.add(file_error(error));
		return false;
	}
	repeat_edit e(want, base, n);
	const rewrite_job job{path, lock_style::none, file_size};
	const rewritten r = io.rewrite(job, e, detail, size);
	// Any other result ends here, so labwc is not told to reload a file that wasn't written.
	if (r != rewritten::done)
		return false;
	const int sent = io.reload(pid);
	if (sent != 0) {
		// The new rc.xml stays in place although the result is false, and the text says so.
		out.add("rc.xml holds it but labwc was not told: ");
		out.add(strerror(sent));
		return false;
	}
	return true;
}

namespace {

const char* const comms[] = {"labwc", nullptr};
const signs labwc = {comms, nullptr, nullptr, false};

// Supplies the real system to labwc_apply, which itself knows only the labwc_io interface.
bool labwc_target_apply(const session& s, const setting& want, char* detail, size_t size)
{
	system_labwc io;
	return labwc_apply(io, s, want, detail, size);
}

}  // namespace

const target labwc_target = {"labwc", kind::desktop, nullptr, labwc_target_apply, &labwc, true};

}  // namespace typra
