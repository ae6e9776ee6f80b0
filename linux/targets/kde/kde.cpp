#include "linux/targets/kde/kde.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/dbus.h"
#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbuswire.h"
#include "linux/io/rewrite.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/store/inifile.h"
#include "linux/target.h"
#include "linux/targets/kde/kconfig.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const file = "kcminputrc";
const char* const group = "Keyboard";
const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
constexpr size_t nkeys = sizeof keys / sizeof keys[0];
const inikeys keyboard = {group, keys, nkeys, "=", kconfigvalue};

// Why KConfig's own writers would leave the keys alone, for the diagnostic.
void lockedwhy(const kconfigedit& e, text& out)
{
	if (e.locked == kconfiglock::file) {
		out.add("is marked immutable ([$i] before its groups)");
		return;
	}
	out.add("marks [Keyboard] ");
	if (e.locked == kconfiglock::key) {
		out.add(keys[e.key]);
		out.add(" ");
	}
	out.add("immutable ([$i])");
}

// The three keys set, every other byte kept; the read-back is KConfig's.
class keyboardedit final : public fileedit {
public:
	explicit keyboardedit(const char* const* values) : values_(values) {}
	size_t edit(const char* old, size_t n, bool /*exists*/, char* out, size_t size, char* why,
		size_t whysize) override
	{
		const kconfigedit e = kconfigset(old, n, group, keys, values_, nkeys, out, size);
		if (e.locked == kconfiglock::none)
			return inisized(e.n, why, whysize);
		text w(why, whysize);
		lockedwhy(e, w);
		w.add("; left alone");
		return e.n;
	}
	bool holds(const char* ini, size_t n, char* why, size_t whysize) override
	{
		return iniholds(keyboard, values_, ini, n, why, whysize);
	}

private:
	const char* const* values_;
};

// Whether a system kcminputrc keeps the user's keys from KWin: then the line.
bool systemlocks(const char* path, char* detail, size_t size)
{
	static char ini[inimost];
	size_t n = 0;
	const int error = readfile(path, ini, sizeof ini, n);
	text out(detail, size);
	if (error == EFBIG) {
		out.add(path);
		out.add(": larger than typra reads, so whether it makes [Keyboard] immutable is "
			"not known; "
			"left alone");
		return true;
	}
	// A file KConfig can't read either locks nothing.
	if (error)
		return false;
	const kconfigedit e = kconfiglocked(ini, n, group, keys, nkeys);
	if (e.locked == kconfiglock::none)
		return false;
	out.add(path);
	out.add(" ");
	lockedwhy(e, out);
	out.add(": KWin ignores the user's lines; left alone");
	return true;
}

}  // namespace

bool kdesystemlock(const char* dirs, char* detail, size_t size)
{
	char path[PATH_MAX];
	// No absolute entry: /etc/xdg, as Qt 6 takes it.
	if (configdir(dirs, 0, file, path, sizeof path) == ENOENT)
		dirs = nullptr;
	for (int i = 0;; ++i) {
		const int error = configdir(dirs, i, file, path, sizeof path);
		if (error == ENOENT)
			return false;
		if (!error && systemlocks(path, detail, size))
			return true;
	}
}

namespace {

bool notify(char* detail, size_t size)
{
	uint8_t body[256];
	const dbuscall signal = {dbussignal, nullptr, "/kcminputrc", "org.kde.kconfig.notify",
		"ConfigChanged", "a{saay}", body, kdenotifybody(body, sizeof body)};
	const busoutcome what = sessionbus(signal);
	if (what.fault == busfault::none)
		return true;
	text out(detail, size);
	out.add("kcminputrc holds it but KWin was not told: ");
	char cause[240];
	busfailed(what, nullptr, "Plasma", cause, sizeof cause);
	out.add(cause);
	return false;
}

bool apply(const session& /*s*/, const setting& want, char* detail, size_t size)
{
	char delay[12];
	char rate[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	kderate(want.ratetenths, rate, sizeof rate);
	// KWin repeats only for "repeat" ("accent" too before Plasma 6).
	const char* const values[] = {delay, rate, "repeat"};
	if (kdesystemlock(getenv("XDG_CONFIG_DIRS"), detail, size))
		return false;
	char path[PATH_MAX];
	const int where = configpath(file, path, sizeof path);
	keyboardedit edit(values);
	// KConfig locks the file a link leads to.
	const rewritejob job{path, lockstyle::qlockfilereal, inimost};
	systemrewrite io;
	if (!iniwrite(where, job, edit, io, nullptr, detail, size))
		return false;
	return notify(detail, size);
}

const char* const comms[] = {"kwin_wayland", nullptr};
const char* const names[] = {"KDE", nullptr};
const signs kde = {comms, names, "org.kde.KWin", false};  // KWin

}  // namespace

void kderate(int ratetenths, char* out, size_t size)
{
	text t(out, size);
	t.number(static_cast<unsigned>(ratetenths / 10));
	if (ratetenths % 10) {
		t.add(".");
		t.number(static_cast<unsigned>(ratetenths % 10));
	}
}

size_t kdenotifybody(uint8_t* out, size_t size)
{
	dbuswriter w(out, size);
	const dbuswriter::array groups = w.begin(8);
	w.align(8);
	w.string(group);
	const dbuswriter::array names = w.begin(4);
	for (const char* k : keys) {
		// KConfig sends each name as a QByteArray: no NUL.
		const dbuswriter::array name = w.begin(1);
		w.bytes(k, strlen(k));
		w.end(name);
	}
	w.end(names);
	w.end(groups);
	return w.ok() ? w.used() : 0;
}

const target kdetarget = {"KDE Plasma", kind::desktop, nullptr, apply, &kde, true};

}  // namespace typra
