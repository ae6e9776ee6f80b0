#include "linux/targets/kde/kde.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/dbus.h"
#include "linux/io/signals.h"
#include "linux/io/userfile.h"
#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/kde/kconfig.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const file = "kcminputrc";
const char* const group = "Keyboard";
const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
constexpr size_t nkeys = sizeof keys / sizeof keys[0];
// As large a file as typra edits, and room for the lines it adds.
constexpr size_t most = 65536;
constexpr size_t room = 256;

bool fail(const char* path, const char* why, char* detail, size_t size)
{
	text out(detail, size);
	out.add(path);
	out.add(": ");
	out.add(why);
	return false;
}

// Why KConfig's own writers would leave the keys alone, for the diagnostic.
void lockedwhy(const kconfigedit& e, text& out)
{
	if (e.locked == kconfiglock::file) {
		out.add("marked immutable ([$i] before its groups), left as it is");
		return;
	}
	out.add("[Keyboard] ");
	if (e.locked == kconfiglock::key) {
		out.add(keys[e.key]);
		out.add(" ");
	}
	out.add("is marked immutable ([$i]), left as it is");
}

// The three keys in one rewrite of kcminputrc, every other byte kept.
bool write(const char* const values[], settingsfile& f, char* detail, size_t size)
{
	const int where = configpath(file, f.path, sizeof f.path);
	if (where) {
		copy(detail, size, fileerror(where));
		return false;
	}
	static char old[most];
	static char now[most + room];
	const int error = readfile(f.path, old, sizeof old, f.n);
	if (error && error != ENOENT)
		return fail(f.path, fileerror(error), detail, size);
	const kconfigedit e = kconfigset(old, f.n, group, keys, values, nkeys, now, sizeof now);
	if (e.locked != kconfiglock::none) {
		text out(detail, size);
		out.add(f.path);
		out.add(": ");
		lockedwhy(e, out);
		return false;
	}
	if (e.n == 0)
		return fail(f.path, fileerror(EFBIG), detail, size);
	if (!error && e.n == f.n && memcmp(old, now, e.n) == 0)
		return true;
	const int wrote = writeatomic(f.path, now, e.n);
	if (wrote)
		return fail(f.path, fileerror(wrote), detail, size);
	return true;
}

// Reads the file back; false with the cause when it doesn't hold values.
bool readback(const char* const values[], settingsfile& f, char* detail, size_t size)
{
	static char ini[most + room];
	const int error = readfile(f.path, ini, sizeof ini, f.n);
	if (error)
		return fail(f.path, fileerror(error), detail, size);
	for (size_t i = 0; i < nkeys; ++i) {
		char value[32];
		if (!kconfigvalue(ini, f.n, group, keys[i], value, sizeof value) ||
			strcmp(value, values[i]) != 0) {
			char pair[96];
			text p(pair, sizeof pair);
			p.add(keys[i]);
			p.add("=");
			p.add(values[i]);
			nothold(f, pair, "after writing it", detail, size);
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
	char cause[200];
	describe(what, cause, sizeof cause);
	out.add(cause);
	out.add("; run typra inside the Plasma session");
	return false;
}

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	if (foreignsession(s, detail, size))
		return false;
	char delay[12];
	char rate[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	kderate(want.ratetenths, rate, sizeof rate);
	// KWin repeats only for "repeat" ("accent" too before Plasma 6).
	const char* const values[] = {delay, rate, "repeat"};
	settingsfile f{};
	{
		// No temporary file left by a signal mid-write.
		const heldsignals hold;
		if (!write(values, f, detail, size))
			return false;
	}
	char untold[256];
	const bool told = notify(untold, sizeof untold);
	if (!readback(values, f, detail, size))
		return false;
	if (!told)
		copy(detail, size, untold);
	return told;
}

bool present(const session& s)
{
	return serves(s, desktop::kde);
}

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

const target kdetarget = {"KDE Plasma", kind::desktop, present, apply};

}  // namespace typra
