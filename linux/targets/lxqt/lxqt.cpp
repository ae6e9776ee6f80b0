#include "linux/targets/lxqt/lxqt.h"

#include <errno.h>
#include <stddef.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/lxqt/qsettings.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const file = "lxqt/session.conf";
const char* const group = "Keyboard";
// ms before the first repeat, ms between repeats.
const char* const keys[] = {"delay", "interval"};
constexpr size_t nkeys = sizeof keys / sizeof keys[0];
const char* const later = "; lxqt-session sets the repeat it holds when it starts";

// As large a file as typra edits, and room for what it adds.
constexpr size_t most = 65536;
constexpr size_t room = 128;

bool fail(const char* path, int error, char* detail, size_t size)
{
	text out(detail, size);
	out.add(path);
	out.add(": ");
	out.add(fileerror(error));
	out.add(later);
	return false;
}

bool apply(const session& /*s*/, const setting& want, char* detail, size_t size)
{
	char delay[12];
	char interval[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	decimal(interval, sizeof interval, static_cast<unsigned>(want.period));
	const char* const values[] = {delay, interval};
	settingsfile f{};
	const int where = configpath(file, f.path, sizeof f.path);
	if (where) {
		copy(detail, size, fileerror(where));
		return false;
	}
	static char old[most];
	static char now[most + room];
	const int error = readfile(f.path, old, sizeof old, f.n);
	if (error && error != ENOENT)
		return fail(f.path, error, detail, size);
	const size_t n = qsettingsset(old, f.n, group, keys, values, nkeys, now, sizeof now);
	if (n == 0)
		return fail(f.path, EFBIG, detail, size);
	const bool same = !error && n == f.n && memcmp(old, now, n) == 0;
	const int wrote = same ? 0 : writeatomic(f.path, now, n);
	if (wrote)
		return fail(f.path, wrote, detail, size);
	const int reread = readfile(f.path, now, sizeof now, f.n);
	if (reread)
		return fail(f.path, reread, detail, size);
	for (size_t i = 0; i < nkeys; ++i) {
		char held[16];
		if (!qsettingsvalue(now, f.n, group, keys[i], held, sizeof held) ||
			strcmp(held, values[i]) != 0) {
			char what[64];
			text w(what, sizeof what);
			w.add("[Keyboard] ");
			w.add(keys[i]);
			w.add("=");
			w.add(values[i]);
			nothold(f, what, "after writing it", detail, size);
			return false;
		}
	}
	return true;
}

const char* const names[] = {"LXQt", nullptr};
const signs lxqt = {nullptr, names, "org.lxqt.session", false};  // lxqt-session

}  // namespace

const target lxqttarget = {"LXQt at its next start", kind::desktop, nullptr, apply, &lxqt, true};

}  // namespace typra
