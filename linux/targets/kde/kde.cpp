/*
 * Sets key repeat for KDE by editing [Keyboard] in the user's kcminputrc and then sending a D-Bus
 * signal that names the changed keys. apply first turns the setting into text, then looks through
 * the system folders for an immutable mark that would make the edit pointless, then rewrites the
 * file through keyboard_edit. The signal goes last, so it is not sent for a file that wasn't
 * written. One key list serves the edit, the read-back, the lock check and the signal's body.
 */
#include "linux/targets/kde/kde.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/dbus.h"
#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbuswire.h"
#include "linux/io/env.h"
#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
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
// The order is shared with the values array in apply and with kconfig_edit::key, so a key added
// here needs a value at the same index there.
const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
constexpr size_t n_keys = sizeof keys / sizeof keys[0];
const ini_keys keyboard = {group, keys, n_keys, "=", kconfig_value};

// Why KConfig's own writers would leave the keys alone, for the diagnostic.
void locked_why(const kconfig_edit& e, text& out)
{
	if (e.locked == kconfig_lock::file) {
		out.add("is marked immutable ([$i] before its groups)");
		return;
	}
	out.add("marks [Keyboard] ");
	// e.key is an index only for this lock. With e.key == 1 the text is "marks [Keyboard]
	// RepeatRate immutable ([$i])"; the caller puts the path before it.
	if (e.locked == kconfig_lock::key) {
		out.add(keys[e.key]);
		out.add(" ");
	}
	out.add("immutable ([$i])");
}

// The three keys set, every other byte kept; the read-back is KConfig's.
class keyboard_edit final : public file_edit {
public:
	// Keeps the pointer and copies nothing: the array and its strings must outlive the edit.
	explicit keyboard_edit(const char* const* values) : values_(values) {}
	size_t edit(const char* old, size_t n, bool /*exists*/, char* out, size_t size, char* why,
		size_t why_size) override
	{
		const kconfig_edit e = kconfig_set(old, n, group, keys, values_, n_keys, out, size);
		// n can still be 0 here, when the result didn't fit, so it goes through ini_sized with why
		// instead of being returned bare.
		if (e.locked == kconfig_lock::none)
			return ini_sized(e.n, why, why_size);
		text w(why, why_size);
		locked_why(e, w);
		w.add("; left alone");
		return e.n;
	}
	bool holds(const char* ini, size_t n, char* why, size_t why_size) override
	{
		return ini_holds(keyboard, values_, ini, n, why, why_size);
	}

private:
	const char* const* values_;
};

// Whether a system kcminputrc keeps the user's keys from KWin: then the line.
bool system_locks(const char* path, char* detail, size_t size)
{
	// Static to keep it off the stack; the next call overwrites it, so two calls must not overlap.
	static char ini[ini_most];
	size_t n = 0;
	const int error = read_file(path, ini, sizeof ini, n);
	text out(detail, size);
	// What can't be checked counts as locked, so the user's file is not changed on a guess.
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
	const kconfig_edit e = kconfig_locked(ini, n, group, keys, n_keys);
	if (e.locked == kconfig_lock::none)
		return false;
	out.add(path);
	out.add(" ");
	locked_why(e, out);
	out.add(": KWin ignores the user's lines; left alone");
	return true;
}

}  // namespace

bool kde_system_lock(const char* dirs, char* detail, size_t size)
{
	char path[PATH_MAX];
	// No absolute entry: /etc/xdg, as Qt 6 takes it.
	if (config_dir(dirs, 0, file, path, sizeof path) == ENOENT)
		dirs = nullptr;
	for (int i = 0;; ++i) {
		// ENOENT marks the end of the list and any other error just skips that entry. The first
		// file that locks the keys ends the search, with its line in detail.
		const int error = config_dir(dirs, i, file, path, sizeof path);
		if (error == ENOENT)
			return false;
		if (!error && system_locks(path, detail, size))
			return true;
	}
}

namespace {

bool notify(char* detail, size_t size)
{
	uint8_t body[256];
	const dbus_call signal = {dbus_signal, nullptr, "/kcminputrc", "org.kde.kconfig.notify",
		"ConfigChanged", "a{saay}", body, kde_notify_body(body, sizeof body)};
	const bus_outcome what = session_bus(signal);
	if (what.fault == bus_fault::none)
		return true;
	text out(detail, size);
	// The file is already changed at this point, so the text says that first although the result
	// is false.
	out.add("kcminputrc holds it but KWin was not told: ");
	char cause[240];
	bus_failed(what, nullptr, "Plasma", cause, sizeof cause);
	out.add(cause);
	return false;
}

bool apply(const session& /*s*/, const setting& want, char* detail, size_t size)
{
	// Room for the ten digits of a 32-bit unsigned number and its NUL.
	char delay[12];
	char rate[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	kde_rate(want.rate_tenths, rate, sizeof rate);
	// KWin repeats only for "repeat" ("accent" too before Plasma 6).
	const char* const values[] = {delay, rate, "repeat"};
	if (kde_system_lock(raw_variable("XDG_CONFIG_DIRS"), detail, size))
		return false;
	char path[PATH_MAX];
	// Not tested here: the result is handed to ini_write along with the job.
	const int where = config_path(file, path, sizeof path);
	keyboard_edit edit(values);
	// KConfig locks the file a link leads to.
	const rewrite_job job{path, lock_style::qlockfile_real, ini_most};
	system_rewrite io;
	if (!ini_write(where, job, edit, io, nullptr, detail, size))
		return false;
	return notify(detail, size);
}

const char* const comms[] = {"kwin_wayland", nullptr};
const char* const names[] = {"KDE", nullptr};
const signs kde = {comms, names, "org.kde.KWin", false};  // KWin

}  // namespace

// The fraction is left out when it is zero: 267 gives 26 and 7, so "26.7", while 300 gives "30".
// The rate must not be negative, as both parts are cast to unsigned.
void kde_rate(int rate_tenths, char* out, size_t size)
{
	text t(out, size);
	t.number(static_cast<unsigned>(rate_tenths / 10));
	if (rate_tenths % 10) {
		t.add(".");
		t.number(static_cast<unsigned>(rate_tenths % 10));
	}
}

size_t kde_notify_body(uint8_t* out, size_t size)
{
	dbus_writer w(out, size);
	// begin takes the alignment of the array's elements: 8 for dict entries, 4 for arrays, which
	// start with a 32-bit length, and 1 for bytes. Arrays are ended innermost first.
	const dbus_writer::array groups = w.begin(8);
	w.align(8);
	w.string(group);
	const dbus_writer::array names = w.begin(4);
	for (const char* k : keys) {
		// KConfig sends each name as a QByteArray: no NUL.
		const dbus_writer::array name = w.begin(1);
		w.bytes(k, strlen(k));
		w.end(name);
	}
	w.end(names);
	w.end(groups);
	// No write is checked on its own; a body that didn't fit shows up here and gives 0.
	return w.ok() ? w.used() : 0;
}

const target kde_target = {"KDE Plasma", kind::desktop, nullptr, apply, &kde, true};

}  // namespace typra
