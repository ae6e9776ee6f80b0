#include "linux/targets/console/console.h"

#include <errno.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/console/consoleio.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const devices[] = {"/dev/tty", "/dev/tty0", "/dev/console"};

// The AT driver's tables (drivers/input/keyboard/atkbd.c,
// atkbd_set_repeat_rate): it rounds a request up to the first entry not
// below it.
constexpr int atperiods[] = {33, 37, 42, 46, 50, 54, 58, 63, 67, 75, 83, 92, 100, 109, 116, 125,
	133, 149, 167, 182, 200, 217, 232, 250, 270, 303, 333, 370, 400, 435, 470, 500};
constexpr int atdelays[] = {250, 500, 750, 1000};

// Requests above low, up to high, end up at high on an AT keyboard.
struct window {
	int low;
	int high;
};

// The entry of a code in one of the tables: the driver sends its index as
// the code.
template <size_t n> window atwindow(const int (&table)[n], int code)
{
	size_t i = n - 1;
	if (code < 0)
		i = 0;
	else if (static_cast<size_t>(code) < n)
		i = static_cast<size_t>(code);
	return window{i == 0 ? 0 : table[i - 1], table[i]};
}

// ms moved into w.
int within(window w, int ms)
{
	if (ms <= w.low)
		return w.low + 1;
	return ms > w.high ? w.high : ms;
}

// The timer wheel (kernel/time/timer.c, Linux 4.8 on): a timer due 63 << 3(L-1)
// ticks ahead or more waits on level L, in buckets of 8^L ticks, and fires
// at the start of the bucket after the one its expiry falls in, never early.
constexpr long levelstart = 63;  // LVL_START(1)
constexpr int levelshift = 3;    // LVL_CLK_SHIFT

long bucket(long ahead)
{
	long size = 1;
	for (long start = levelstart; ahead >= start && size < (1L << 30); start <<= levelshift)
		size <<= levelshift;
	return size;
}

// msecs_to_jiffies() rounds up.
long ticks(long ms, long hz)
{
	return (ms * hz + 999) / 1000;
}

// The input core's repeat timer is re-armed from its own expiry, when the
// wheel's clock already stands a tick ahead: n ticks become the end of the
// next bucket past them.
long periodticks(long n)
{
	const long size = bucket(n - 1);
	return (n / size + 1) * size;
}

// The first repeat is armed at a key press anywhere in a tick and in a
// bucket: on average n ticks and half a bucket, here in half ticks.
long delayhalfticks(long n)
{
	return (2 * n) + bucket(n);
}

// The request in (w.low, w.high] whose period is delivered nearest
// ratetenths repeats a second.
int nearestperiod(window w, int ratetenths, long hz)
{
	long best = 0;
	long bestticks = 1;
	long besterror = -1;
	for (long n = ticks(w.low + 1, hz); n <= ticks(w.high, hz); ++n) {
		const long t = periodticks(n);
		const long d = (10 * hz) - (ratetenths * t);  // rate error, times 10 t
		const long error = d < 0 ? -d : d;
		if (besterror < 0 || error * bestticks <= besterror * t) {
			best = n;
			bestticks = t;
			besterror = error;
		}
	}
	const long ms = best * 1000 / hz;
	return static_cast<int>(ms < w.high ? ms : w.high);
}

// The request in (w.low, w.high] whose first repeat comes nearest ms.
int nearestdelay(window w, int ms, long hz)
{
	long best = 0;
	long besterror = -1;
	for (long n = ticks(w.low + 1, hz); n <= ticks(w.high, hz); ++n) {
		const long d = (delayhalfticks(n) * 1000) - (2L * ms * hz);
		const long error = d < 0 ? -d : d;
		if (besterror < 0 || error <= besterror) {
			best = n;
			besterror = error;
		}
	}
	const long at = best * 1000 / hz;
	return static_cast<int>(at < w.high ? at : w.high);
}

const char* answer(const attempt& a)
{
	switch (a.error) {
	case nokeyboard:
		return "no keyboard";
	case kept:
		return "keyboard kept its setting (another program holds it)";
	case ENXIO:
		return strcmp(a.path, devices[0]) == 0 ? "no controlling terminal"
						       : strerror(a.error);
	case ENOTTY:
		return "not a virtual console";
	case EACCES:
	case EPERM:
		return "permission denied";
	case ENOENT:
		return "not present";
	default:
		return strerror(a.error);
	}
}

// What helps with a denied device, by where the user stands: the capability
// works only through the controlling terminal's own virtual console, and
// /dev/tty0 and /dev/console open only to root. Root that holds it has
// nothing left to be granted.
struct remedy {
	bool root;
	bool capable;
	bool vt;
	const char* text;
};

const char lackscap[] =
	"root here lacks cap_sys_tty_config (a container?): run typra where root holds it";

const remedy permissionremedies[] = {
	{false, false, false,
		"run typra as root, or from a virtual console with the executable granted "
		"cap_sys_tty_config (setcap)"},
	{false, false, true,
		"run typra as root, or grant the executable cap_sys_tty_config with setcap"},
	{false, true, false,
		"its cap_sys_tty_config works only from a virtual console: run typra on one, or as "
		"root"},
	{false, true, true, "run typra as root"},
	{true, false, false, lackscap},
	{true, false, true, lackscap},
};

const char* permissionremedy(const standing& where)
{
	for (const remedy& r : permissionremedies)
		if (r.root == where.root && r.capable == where.capable && r.vt == where.vt)
			return r.text;
	return nullptr;
}

}  // namespace

// On a 250 Hz kernel: 28 ms is 7 ticks, delivered as 8, 32 ms (33 ms would
// be 40); 484 ms is 121 ticks, and half a bucket more makes 500 ms.
repeat request(const setting& want, long tickns)
{
	const window delays = atwindow(atdelays, want.delaycode);
	const window periods = atwindow(atperiods, want.ratecode);
	const repeat asis{within(delays, want.delay), within(periods, want.period)};
	if (tickns <= 0)
		return asis;
	const long hz = (1000000000L + tickns / 2) / tickns;
	if (hz < 1 || hz > 1000)  // a tick shorter than the request's millisecond
		return asis;
	return repeat{
		nearestdelay(delays, want.delay, hz), nearestperiod(periods, want.ratetenths, hz)};
}

outcome applyrepeat(consoleio& io, repeat wanted, bool fallbacks)
{
	outcome result{};
	for (const char* path : devices) {
		if (result.tried > 0 && !fallbacks)
			break;
		attempt& a = result.attempts[result.tried++];
		a.path = path;
		const int fd = io.open(path);
		if (fd < 0) {
			a.error = -fd;
			continue;
		}
		repeat r = wanted;
		a.error = io.setrepeat(fd, r);
		io.close(fd);
		if (a.error != 0)
			continue;
		// Every console device reaches the same keyboards: no use trying on.
		if (r.delay == wanted.delay && r.period == wanted.period)
			result.applied = true;
		else
			a.error = r.delay == 0 && r.period == 0 ? nokeyboard : kept;
		break;
	}
	return result;
}

size_t describe(const outcome& what, const standing& where, char* detail, size_t size)
{
	if (size == 0)
		return 0;
	text out(detail, size);
	bool denied = false;
	int last = 0;
	for (int i = 0; i < what.tried; ++i) {
		const attempt& a = what.attempts[i];
		if (i > 0)
			out.add("; ");
		out.add(a.path);
		out.add(": ");
		out.add(answer(a));
		denied = denied || a.error == EPERM || a.error == EACCES;
		last = a.error;
	}
	const char* help = nullptr;
	if (last == nokeyboard)
		help = "connect a keyboard, then run typra again";
	else if (last == kept)
		help = "run typra again once that program lets go";
	else if (denied)
		help = permissionremedy(where);
	if (help) {
		out.add("; ");
		out.add(help);
	}
	return out.used();
}

size_t graphicsfront(consoleio& io, char* detail, size_t size)
{
	char name[32];
	int mode = 0;
	if (io.frontmode(name, sizeof name, mode) != 0 || mode != graphicsmode)
		return 0;
	text out(detail, size);
	out.add("the graphical session on ");
	out.add(name);
	out.add(" (that console is in graphics mode: its compositor or X server repeats keys "
		"itself; run typra in that session, without sudo)");
	return out.used();
}

bool applyconsole(
	consoleio& io, const setting& want, bool vt, bool fallbacks, char* detail, size_t size)
{
	const outcome what = applyrepeat(io, request(want, io.tick()), fallbacks);
	if (!what.applied)
		describe(what, standing{io.root(), io.capable(), vt}, detail, size);
	else if (fallbacks)
		graphicsfront(io, detail, size);
	return what.applied;
}

namespace {

bool always(const session& /*s*/)
{
	return true;
}

bool onvt(const session& s)
{
	return s.vt;
}

// Where no desktop is: the controlling terminal, then the other consoles.
bool applyconsoles(const session& s, const setting& want, char* detail, size_t size)
{
	systemconsole io;
	return applyconsole(io, want, s.vt, true, detail, size);
}

// Behind a desktop: only the virtual console typra runs on.
bool applyvt(const session& s, const setting& want, char* detail, size_t size)
{
	systemconsole io;
	return applyconsole(io, want, s.vt, false, detail, size);
}

}  // namespace

const target consoletarget = {"console", kind::fallback, always, applyconsoles};
const target vttarget = {"console", kind::behind, onvt, applyvt};

}  // namespace typra
