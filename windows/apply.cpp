/*
 * Turns a wanted repeat setting into Windows' delay and speed values, sets the delay, then the
 * speed, and reads both back. When both match, the line is empty and the length 0. A refused
 * delay, a failed call or a differing value ends the run with one prefixed line; what was already
 * set stays set.
 */
#include "windows/apply.h"

#include <stddef.h>

#include "kbdservice/setting.h"
#include "text/text.h"
#include "windows/windowsio.h"

namespace typra {

namespace {

// Windows' scale: speed 0 is about 2.5 a second, 31 about 30, linear
// between (SPI_SETKEYBOARDSPEED), in tenths.
constexpr int slowest_tenths = 25;
constexpr int fastest_tenths = 300;

const char prefix[] = "typra: keyboard repeat not changed: ";

// Ends the line the Windows way, in the room the text left for it.
size_t finish(char* line, size_t used)
{
	// The text was built in size - 2 bytes, so used is at most size - 3 and the NUL lands within
	// size.
	line[used] = '\r';
	line[used + 1] = '\n';
	line[used + 2] = '\0';
	return used + 2;
}

size_t failed(windows_io& io, const char* what, char* line, size_t size)
{
	// Read before describe runs, since its own system calls may replace the code.
	const unsigned long code = io.last_error();
	char cause[256];
	cause[0] = '\0';
	if (code != 0)
		io.describe(code, cause, sizeof cause);
	text out(line, size - 2);  // room for CR LF
	out.add(prefix);
	out.add(what);
	if (code == 0) {
		out.add(" failed (no error code)");
		return finish(line, out.used());
	}
	out.add(" failed (error ");
	out.number(static_cast<unsigned>(code));
	if (cause[0]) {
		out.add(": ");
		out.clean(cause);
	}
	out.add(")");
	return finish(line, out.used());
}

}  // namespace

int speed_code(int rate_tenths)
{
	if (rate_tenths <= slowest_tenths)
		return 0;
	if (rate_tenths >= fastest_tenths)
		return max_speed;
	const int span = fastest_tenths - slowest_tenths;
	// Adding half the divisor rounds to the nearest step: 200 tenths gives (175 * 62 + 275) / 550
	// = 20, where plain division of 19.7 would give 19.
	return ((rate_tenths - slowest_tenths) * max_speed * 2 + span) / (span * 2);
}

size_t apply(windows_io& io, const setting& want, char* line, size_t size)
{
	// Four bytes hold one character, CR, LF and NUL; below 2, size - 2 would wrap round.
	if (size < 4)
		return 0;
	const int speed = speed_code(want.rate_tenths);
	// Windows stores a delay above 3 as given, and no keyboard has it.
	if (want.delay_code < 0 || want.delay_code > max_delay) {
		// Refused before the first set, so the speed stays untouched too.
		text out(line, size - 2);
		out.add(prefix);
		out.add("delay code ");
		out.number(static_cast<unsigned>(want.delay_code));
		out.add(" is not one of Windows' 0-3");
		return finish(line, out.used());
	}
	const unsigned flags = spif_update_ini_file | spif_send_change;
	io.clear_error();
	if (!io.set(spi_set_keyboard_delay, static_cast<unsigned>(want.delay_code), flags))
		return failed(io, "SPI_SETKEYBOARDDELAY", line, size);
	io.clear_error();
	if (!io.set(spi_set_keyboard_speed, static_cast<unsigned>(speed), flags))
		return failed(io, "SPI_SETKEYBOARDSPEED", line, size);
	unsigned long delay = 0;
	unsigned long speed_held = 0;
	io.clear_error();
	if (!io.get(spi_get_keyboard_delay, delay))
		return failed(io, "SPI_GETKEYBOARDDELAY", line, size);
	io.clear_error();
	if (!io.get(spi_get_keyboard_speed, speed_held))
		return failed(io, "SPI_GETKEYBOARDSPEED", line, size);
	if (delay == static_cast<unsigned long>(want.delay_code) &&
		speed_held == static_cast<unsigned long>(speed)) {
		line[0] = '\0';
		return 0;
	}
	text out(line, size - 2);
	out.add(prefix);
	out.add("Windows holds delay ");
	out.number(static_cast<unsigned>(delay));
	out.add(" and speed ");
	out.number(static_cast<unsigned>(speed_held));
	out.add(", not ");
	out.number(static_cast<unsigned>(want.delay_code));
	out.add(" and ");
	out.number(static_cast<unsigned>(speed));
	return finish(line, out.used());
}

}  // namespace typra
