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
#include "linux/io/deadline.h"
#include "linux/io/signals.h"
#include "linux/io/spawn.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/kde/kconfig.h"
#include "text/text.h"

namespace typra {

namespace {

constexpr int childms = 2000;
// What a write leaves of the run for putting the keys before it back.
constexpr int undoms = 200;
const char* const group = "Keyboard";
const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
constexpr int nkeys = sizeof keys / sizeof keys[0];
// KDE's own writers, Plasma 6's first.
const char* const writers[] = {"kwriteconfig6", "kwriteconfig5"};

// What kcminputrc held before typra wrote: each key's value, or none.
struct previous {
	bool held[nkeys];
	char value[nkeys][128];
};

// The keys' values now; false with the cause when the file is there but
// can't be read (a FIFO, too large): then nothing is written.
bool readprevious(previous& old, char* detail, size_t size)
{
	static char ini[65536];
	char path[PATH_MAX];
	int error = configpath("kcminputrc", path, sizeof path);
	size_t n = 0;
	if (error == 0)
		error = readfile(path, ini, sizeof ini, n);
	if (error == ENOENT)
		n = 0;
	else if (error != 0) {
		text out(detail, size);
		if (error != nohome) {
			out.add(path);
			out.add(": ");
		}
		out.add(fileerror(error));
		return false;
	}
	for (int i = 0; i < nkeys; ++i)
		old.held[i] =
			kconfigvalue(ini, n, group, keys[i], old.value[i], sizeof old.value[i]);
	return true;
}

// Sets key to value with writer, or deletes it when value is null.
spawned writekey(const char* writer, const char* key, const char* value, int ms)
{
	const char* const set[] = {
		writer, "--file", "kcminputrc", "--group", group, "--key", key, value, nullptr};
	const char* const remove[] = {writer, "--file", "kcminputrc", "--group", group, "--key",
		key, "--delete", "", nullptr};
	return run(value ? set : remove, ms);
}

// A write's time: its cap, less what undoing the keys before it may need.
int writems()
{
	const long long left = runleft() - undoms;
	if (left >= childms)
		return childms;
	return left > 0 ? static_cast<int>(left) : 0;
}

// Puts keys [0, count) back as old had them; says how that went after detail.
void undo(const char* writer, const previous& old, int count, text& out)
{
	for (int i = 0; i < count; ++i) {
		const spawned what =
			writekey(writer, keys[i], old.held[i] ? old.value[i] : nullptr, childms);
		char why[128];
		if (describe(writer, what, why, sizeof why) != 0) {
			out.add("; putting ");
			out.add(keys[i]);
			out.add(" back failed: ");
			out.add(why);
			return;
		}
	}
	if (count > 0)
		out.add("; the keys before it were put back");
}

// Writes the three keys with the first writer that starts: all of them, or
// none (those written are put back when a later one fails). SIGINT, SIGTERM
// and SIGHUP wait until then.
bool write(const char* const values[], char* detail, size_t size)
{
	previous old{};
	if (!readprevious(old, detail, size))
		return false;
	const heldsignals hold;
	const char* writer = nullptr;
	text out(detail, size);
	for (const char* w : writers) {
		const spawned what = writekey(w, keys[0], values[0], writems());
		char why[128];
		if (describe(w, what, why, sizeof why) == 0) {
			writer = w;
			break;
		}
		if (what.error != ENOENT && what.error != EACCES) {
			text cause(detail, size);
			cause.add(why);
			// Killed at its deadline, it may have written.
			undo(w, old, what.timedout ? 1 : 0, cause);
			return false;
		}
		// Not on PATH, or not to be run: the next one may be.
		out.add(why);
		out.add("; ");
	}
	if (!writer) {
		out.add("install KDE's configuration tools (Debian 13: libkf6config-bin, "
			"12: libkf5config-bin)");
		return false;
	}
	for (int i = 1; i < nkeys; ++i) {
		const spawned what = writekey(writer, keys[i], values[i], writems());
		char why[128];
		if (describe(writer, what, why, sizeof why) != 0) {
			text cause(detail, size);
			cause.add(why);
			undo(writer, old, what.timedout ? i + 1 : i, cause);
			return false;
		}
	}
	return true;
}

// Reads the file back; false with the cause when it doesn't hold values.
bool readback(const char* const values[], char* detail, size_t size)
{
	static char ini[65536];
	settingsfile file{};
	if (!readsettings("kcminputrc", ini, sizeof ini, file, "", detail, size))
		return false;
	for (int i = 0; i < nkeys; ++i) {
		char value[32];
		if (!kconfigvalue(ini, file.n, group, keys[i], value, sizeof value) ||
			strcmp(value, values[i]) != 0) {
			char pair[96];
			text p(pair, sizeof pair);
			p.add(keys[i]);
			p.add("=");
			p.add(values[i]);
			nothold(file, pair, "after writing it", detail, size);
			return false;
		}
	}
	return true;
}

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
	const char* const values[] = {delay, rate, "repeat"};
	return write(values, detail, size) && readback(values, detail, size) &&
	       notify(detail, size);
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
