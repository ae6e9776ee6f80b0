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
constexpr int at_periods[] = {33, 37, 42, 46, 50, 54, 58, 63, 67, 75, 83, 92, 100, 109, 116, 125,
	133, 149, 167, 182, 200, 217, 232, 250, 270, 303, 333, 370, 400, 435, 470, 500};
constexpr int at_delays[] = {250, 500, 750, 1000};

// Requests above low, up to high, end up at high on an AT keyboard.
struct window {
	int low;
	int high;
};

// The entry of a code in one of the tables: the driver sends its index as
// the code.
template <size_t n> window at_window(const int (&table)[n], int code)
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
constexpr long level_start = 63;  // LVL_START(1)
constexpr int level_shift = 3;    // LVL_CLK_SHIFT

long bucket(long ahead)
{
	long size = 1;
	for (long start = level_start; ahead >= start && size < (1L << 30); start <<= level_shift)
		size <<= level_shift;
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
long period_ticks(long n)
{
	const long size = bucket(n - 1);
	return (n / size + 1) * size;
}

// The first repeat is armed at a key press anywhere in a tick and in a
// bucket: on average n ticks and half a bucket, here in half ticks.
long delay_half_ticks(long n)
{
	return (2 * n) + bucket(n);
}

// The request in (w.low, w.high] whose period is delivered nearest
// rate_tenths repeats a second.
int nearest_period(window w, int rate_tenths, long hz)
{
	long best = 0;
	long best_ticks = 1;
	long best_error = -1;
	for (long n = ticks(w.low + 1, hz); n <= ticks(w.high, hz); ++n) {
		const long t = period_ticks(n);
		const long d = (10 * hz) - (rate_tenths * t);  // rate error, times 10 t
		const long error = d < 0 ? -d : d;
		if (best_error < 0 || error * best_ticks <= best_error * t) {
			best = n;
			best_ticks = t;
			best_error = error;
		}
	}
	const long ms = best * 1000 / hz;
	return static_cast<int>(ms < w.high ? ms : w.high);
}

// The request in (w.low, w.high] whose first repeat comes nearest ms.
int nearest_delay(window w, int ms, long hz)
{
	long best = 0;
	long best_error = -1;
	for (long n = ticks(w.low + 1, hz); n <= ticks(w.high, hz); ++n) {
		const long d = (delay_half_ticks(n) * 1000) - (2L * ms * hz);
		const long error = d < 0 ? -d : d;
		if (best_error < 0 || error <= best_error) {
			best = n;
			best_error = error;
		}
	}
	const long at = best * 1000 / hz;
	return static_cast<int>(at < w.high ? at : w.high);
}

const char* answer(const attempt& a)
{
	switch (a.error) {
	case no_keyboard:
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

const char lacks_cap[] =
	"root here lacks cap_sys_tty_config (a container?): run typra where root holds it";

const remedy permission_remedies[] = {
	{false, false, false,
		"run typra as root, or from a virtual console with the executable granted "
		"cap_sys_tty_config (setcap)"},
	{false, false, true,
		"run typra as root, or grant the executable cap_sys_tty_config with setcap"},
	{false, true, false,
		"its cap_sys_tty_config works only from a virtual console: run typra on one, or as "
		"root"},
	{false, true, true, "run typra as root"},
	{true, false, false, lacks_cap},
	{true, false, true, lacks_cap},
};

const char* permission_remedy(const standing& where)
{
	for (const remedy& r : permission_remedies)
		if (r.root == where.root && r.capable == where.capable && r.vt == where.vt)
			return r.text;
	return nullptr;
}

}  // namespace

// On a 250 Hz kernel: 28 ms is 7 ticks, delivered as 8, 32 ms (33 ms would
// be 40); 484 ms is 121 ticks, and half a bucket more makes 500 ms.
repeat request(const setting& want, long tick_ns)
{
	const window delays = at_window(at_delays, want.delay_code);
	const window periods = at_window(at_periods, want.rate_code);
	const repeat as_is{within(delays, want.delay), within(periods, want.period)};
	if (tick_ns <= 0)
		return as_is;
	const long hz = (1000000000L + tick_ns / 2) / tick_ns;
	if (hz < 1 || hz > 1000)  // a tick shorter than the request's millisecond
		return as_is;
	return repeat{nearest_delay(delays, want.delay, hz),
		nearest_period(periods, want.rate_tenths, hz)};
}

outcome apply_repeat(console_io& io, repeat wanted, bool fallbacks)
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
		a.error = io.set_repeat(fd, r);
		io.close(fd);
		if (a.error != 0)
			continue;
		// Every console device reaches the same keyboards: no use trying on.
		if (r.delay == wanted.delay && r.period == wanted.period)
			result.applied = true;
		else
			a.error = r.delay == 0 && r.period == 0 ? no_keyboard : kept;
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
	if (last == no_keyboard)
		help = "connect a keyboard, then run typra again";
	else if (last == kept)
		help = "run typra again once that program lets go";
	else if (denied)
		help = permission_remedy(where);
	if (help) {
		out.add("; ");
		out.add(help);
	}
	return out.used();
}

size_t graphics_front(console_io& io, char* detail, size_t size)
{
	char name[32];
	int mode = 0;
	if (io.front_mode(name, sizeof name, mode) != 0 || mode != graphics_mode)
		return 0;
	text out(detail, size);
	out.add("the graphical session on ");
	out.add(name);
	out.add(" (that console is in graphics mode: its compositor or X server repeats keys "
		"itself; run typra in that session, without sudo)");
	return out.used();
}

bool apply_console(
	console_io& io, const setting& want, bool vt, bool fallbacks, char* detail, size_t size)
{
	const outcome what = apply_repeat(io, request(want, io.tick()), fallbacks);
	if (!what.applied)
		describe(what, standing{io.root(), io.capable(), vt}, detail, size);
	else if (fallbacks)
		graphics_front(io, detail, size);
	return what.applied;
}

namespace {

bool always(const session& /*s*/)
{
	return true;
}

bool on_vt(const session& s)
{
	return s.vt;
}

// Where no desktop is: the controlling terminal, then the other consoles.
bool apply_consoles(const session& s, const setting& want, char* detail, size_t size)
{
	system_console io;
	return apply_console(io, want, s.vt, true, detail, size);
}

// Behind a desktop: only the virtual console typra runs on.
bool apply_vt(const session& s, const setting& want, char* detail, size_t size)
{
	system_console io;
	return apply_console(io, want, s.vt, false, detail, size);
}

}  // namespace

const target console_target = {"console", kind::fallback, always, apply_consoles};
const target vt_target = {"console", kind::behind, on_vt, apply_vt};

}  // namespace typra
