#include "linux/targets/kde/kde.h"

#include <string.h>

#include "linux/io/dbus.h"
#include "linux/io/spawn.h"
#include "linux/io/userfile.h"
#include "linux/session/desktop.h"
#include "linux/targets/kde/kconfig.h"
#include "text/text.h"

namespace typra {

namespace {

constexpr int childms = 2000;
const char* const group = "Keyboard";
const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
constexpr int nkeys = sizeof keys / sizeof keys[0];
// KDE's own writers, Plasma 6's first.
const char* const writers[] = {"kwriteconfig6", "kwriteconfig5"};
// Writes each key with the first writer that starts.
bool write(const char* const values[], char* detail, size_t size)
{
	const char* writer = nullptr;
	text out(detail, size);
	for (int i = 0; i < nkeys; ++i) {
		for (const char* w : writers) {
			if (writer && w != writer)
				continue;
			const char* const argv[] = {w, "--file", "kcminputrc", "--group", group,
				"--key", keys[i], values[i], nullptr};
			const spawned what = run(argv, childms);
			char why[128];
			if (describe(w, what, why, sizeof why) == 0) {
				writer = w;
				break;
			}
			if (what.error == 0 || writer) {
				copy(detail, size, why);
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
	{
		text d(delay, sizeof delay);
		d.number(static_cast<unsigned>(want.delay));
	}
	kderate(want.ratetenths, rate, sizeof rate);
	const char* const values[] = {delay, rate, "repeat"};
	return write(values, detail, size) && readback(values, detail, size) &&
	       notify(detail, size);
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
