#include "linux/targets/lxde/lxde.h"

#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"
#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/store/inifile.h"
#include "linux/target.h"
#include "linux/targets/lxde/keyfile.h"
#include "linux/targets/lxde/lxdeio.h"
#include "text/text.h"

namespace typra {

namespace {

// ms before the first repeat, ms between repeats.
const char* const keys[] = {"Delay", "Interval"};
const inikeys keyboard = {"Keyboard", keys, sizeof keys / sizeof keys[0], "=", keyfilevalue};
const char* const later = "; lxsession sets the repeat it holds when it starts";

const char* const names[] = {"LXDE", nullptr};
// lxsession tells its children its pid, and owns its name on the bus.
const signs lxde = {
	nullptr, names, "org.lxde.SessionManager", false, "_LXSESSION_PID", "lxsession"};

char base[inimost];

// "line N is ...", the reason a text GKeyFile fails is left alone.
void faulty(size_t line, char* why, size_t size)
{
	text w(why, size);
	w.add("line ");
	w.number(static_cast<unsigned>(line));
	w.add(" is no group, key or comment as GLib reads them; typra changes nothing in it");
}

// The system's desktop.conf that lxsession reads while the user has none:
// the first in XDG_CONFIG_DIRS' absolute folders (or /etc/xdg), and only
// one that GKeyFile reads whole. Its length, 0 for none.
size_t readbase(lxdeio& io, const char* file)
{
	const char* dirs = io.env("XDG_CONFIG_DIRS");
	char path[PATH_MAX];
	for (int i = 0; configdir(dirs, i, file, path, sizeof path) != ENOENT; ++i) {
		size_t n = 0;
		if (io.read(path, base, sizeof base, n) == 0)
			return keyfilefault(base, n) == 0 ? n : 0;
	}
	return 0;
}

// [Keyboard] Delay and Interval set, every other byte kept; with no file
// yet, the system's one it stood in for, read once.
class keyboardedit final : public fileedit {
public:
	keyboardedit(const char* const* values, lxdeio& io, const char* file)
	    : values_(values), io_(io), file_(file)
	{}
	size_t edit(const char* old, size_t n, bool exists, char* out, size_t size, char* why,
		size_t whysize) override
	{
		if (!exists && !read_) {
			basen_ = readbase(io_, file_);
			read_ = true;
		}
		const char* from = exists ? old : base;
		const size_t len = exists ? n : basen_;
		const size_t fault = keyfilefault(from, len);
		if (fault) {
			faulty(fault, why, whysize);
			return 0;
		}
		const size_t made = keyfileset(
			from, len, keyboard.group, keyboard.keys, values_, keyboard.n, out, size);
		return inisized(made, why, whysize);
	}
	bool holds(const char* ini, size_t n, char* why, size_t whysize) override
	{
		return iniholds(keyboard, values_, ini, n, why, whysize);
	}

private:
	const char* const* values_;
	lxdeio& io_;
	const char* file_;
	bool read_ = false;
	size_t basen_ = 0;
};

// What optionvalue returns for an option whose value is the next argument.
const char nextarg[] = "";

// The option's value when arg is it (-sNAME, --session=NAME), or nextarg;
// null when arg is not it.
const char* optionvalue(const char* arg, char letter, const char* name)
{
	if (arg[0] != '-')
		return nullptr;
	if (arg[1] == letter)
		return arg[2] ? arg + 2 : nextarg;
	const size_t n = strlen(name);
	if (arg[1] == '-' && strncmp(arg + 2, name, n) == 0) {
		if (arg[2 + n] == '\0')
			return nextarg;
		if (arg[2 + n] == '=')
			return arg + 3 + n;
	}
	return nullptr;
}

}  // namespace

const char* lxdesession(const char* args, size_t n, char* name, size_t size)
{
	const char* found = "LXDE";
	const char* end = args + n;
	// Past the program's own name.
	const char* p = static_cast<const char*>(memchr(args, '\0', n));
	p = p ? p + 1 : end;
	while (p < end) {
		const char* arg = p;
		const char* stop =
			static_cast<const char*>(memchr(p, '\0', static_cast<size_t>(end - p)));
		if (!stop)
			break;
		p = stop + 1;
		if (strcmp(arg, "--") == 0)
			break;
		const char* session = optionvalue(arg, 's', "session");
		// Its other options with a value: the DE and compatibility mode.
		const char* other = optionvalue(arg, 'e', "de");
		if (!other)
			other = optionvalue(arg, 'c', "compatibility");
		const char* value = session ? session : other;
		if (value == nextarg && p >= end)
			value = nullptr;
		if (value == nextarg) {
			value = p;
			const char* next = static_cast<const char*>(
				memchr(p, '\0', static_cast<size_t>(end - p)));
			p = next ? next + 1 : end;
		}
		if (session && value)
			found = value;
	}
	if (!*found || strchr(found, '/') || strcmp(found, ".") == 0 || strcmp(found, "..") == 0 ||
		strlen(found) >= size)
		return nullptr;
	copy(name, size, found);
	return name;
}

bool lxdeapply(lxdeio& io, rewriteio& files, const session& s, const setting& want, char* detail,
	size_t size)
{
	if (foreignsession(s, detail, size))
		return false;
	char name[64] = "LXDE";
	// lxsession's own arguments, where it was found running.
	if (s.leaders != 0 && s.leader > 0 && serves(s, lxde)) {
		char args[4096];
		size_t n = 0;
		const int error = io.cmdline(s.leader, args, sizeof args, n);
		if ((error == 0 || error == EFBIG) && !lxdesession(args, n, name, sizeof name)) {
			copy(detail, size,
				"lxsession's session name is no folder's name; typra changes "
				"nothing");
			return false;
		}
	}
	char file[128];
	text f(file, sizeof file);
	f.add("lxsession/");
	f.add(name);
	f.add("/desktop.conf");
	char path[PATH_MAX];
	const int where =
		configfrom(io.env("XDG_CONFIG_HOME"), io.env("HOME"), file, path, sizeof path);
	char delay[12];
	char interval[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	decimal(interval, sizeof interval, static_cast<unsigned>(want.period));
	const char* const values[] = {delay, interval};
	keyboardedit edit(values, io, file);
	const rewritejob job{path, lockstyle::none, inimost};
	return iniwrite(where, job, edit, files, later, detail, size);
}

namespace {

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	systemlxde io;
	systemrewrite files;
	return lxdeapply(io, files, s, want, detail, size);
}

}  // namespace

const target lxdetarget = {"LXDE", kind::desktop, nullptr, apply, &lxde};

}  // namespace typra
