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
const ini_keys keyboard = {"Keyboard", keys, sizeof keys / sizeof keys[0], "=", keyfile_value};
const char* const later = "; lxsession sets the repeat it holds when it starts";

const char* const names[] = {"LXDE", nullptr};
// lxsession tells its children its pid, and owns its name on the bus.
const signs lxde = {
	nullptr, names, "org.lxde.SessionManager", false, "_LXSESSION_PID", "lxsession"};

char base[ini_most];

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
size_t read_base(lxde_io& io, const char* file)
{
	const char* dirs = io.env("XDG_CONFIG_DIRS");
	char path[PATH_MAX];
	for (int i = 0; config_dir(dirs, i, file, path, sizeof path) != ENOENT; ++i) {
		size_t n = 0;
		if (io.read(path, base, sizeof base, n) == 0)
			return keyfile_fault(base, n) == 0 ? n : 0;
	}
	return 0;
}

// [Keyboard] Delay and Interval set, every other byte kept; with no file
// yet, the system's one it stood in for, read once.
class keyboard_edit final : public file_edit {
public:
	keyboard_edit(const char* const* values, lxde_io& io, const char* file)
	    : values_(values), io_(io), file_(file)
	{}
	size_t edit(const char* old, size_t n, bool exists, char* out, size_t size, char* why,
		size_t why_size) override
	{
		if (!exists && !read_) {
			basen_ = read_base(io_, file_);
			read_ = true;
		}
		const char* from = exists ? old : base;
		const size_t len = exists ? n : basen_;
		const size_t fault = keyfile_fault(from, len);
		if (fault) {
			faulty(fault, why, why_size);
			return 0;
		}
		const size_t made = keyfile_set(
			from, len, keyboard.group, keyboard.keys, values_, keyboard.n, out, size);
		return ini_sized(made, why, why_size);
	}
	bool holds(const char* ini, size_t n, char* why, size_t why_size) override
	{
		return ini_holds(keyboard, values_, ini, n, why, why_size);
	}

private:
	const char* const* values_;
	lxde_io& io_;
	const char* file_;
	bool read_ = false;
	size_t basen_ = 0;
};

// What option_value returns for an option whose value is the next argument.
const char next_arg[] = "";

// The option's value when arg is it (-sNAME, --session=NAME), or next_arg;
// null when arg is not it.
const char* option_value(const char* arg, char letter, const char* name)
{
	if (arg[0] != '-')
		return nullptr;
	if (arg[1] == letter)
		return arg[2] ? arg + 2 : next_arg;
	const size_t n = strlen(name);
	if (arg[1] == '-' && strncmp(arg + 2, name, n) == 0) {
		if (arg[2 + n] == '\0')
			return next_arg;
		if (arg[2 + n] == '=')
			return arg + 3 + n;
	}
	return nullptr;
}

}  // namespace

const char* lxde_session(const char* args, size_t n, char* name, size_t size)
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
		const char* session = option_value(arg, 's', "session");
		// Its other options with a value: the DE and compatibility mode.
		const char* other = option_value(arg, 'e', "de");
		if (!other)
			other = option_value(arg, 'c', "compatibility");
		const char* value = session ? session : other;
		if (value == next_arg && p >= end)
			value = nullptr;
		if (value == next_arg) {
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

bool lxde_apply(lxde_io& io, rewrite_io& files, const session& s, const setting& want, char* detail,
	size_t size)
{
	if (foreign_session(s, detail, size))
		return false;
	char name[64] = "LXDE";
	// lxsession's own arguments, where it was found running.
	if (s.leaders != 0 && s.leader > 0 && serves(s, lxde)) {
		char args[4096];
		size_t n = 0;
		const int error = io.cmdline(s.leader, args, sizeof args, n);
		if ((error == 0 || error == EFBIG) && !lxde_session(args, n, name, sizeof name)) {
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
		config_from(io.env("XDG_CONFIG_HOME"), io.env("HOME"), file, path, sizeof path);
	char delay[12];
	char interval[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	decimal(interval, sizeof interval, static_cast<unsigned>(want.period));
	const char* const values[] = {delay, interval};
	keyboard_edit edit(values, io, file);
	const rewrite_job job{path, lock_style::none, ini_most};
	return ini_write(where, job, edit, files, later, detail, size);
}

namespace {

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	system_lxde io;
	system_rewrite files;
	return lxde_apply(io, files, s, want, detail, size);
}

}  // namespace

const target lxde_target = {"LXDE", kind::desktop, nullptr, apply, &lxde};

}  // namespace typra
