#include "windows/apply.h"

#include <stddef.h>

#include "kbdservice/setting.h"
#include "text/text.h"
#include "windows/windowsio.h"

namespace typra {

namespace {

// Windows' scale: speed 0 is about 2.5 a second, 31 about 30, linear
// between (SPI_SETKEYBOARDSPEED), in tenths.
constexpr int slowesttenths = 25;
constexpr int fastesttenths = 300;

const char prefix[] = "typra: keyboard repeat not changed: ";

// Ends the line the Windows way, in the room the text left for it.
size_t finish(char* line, size_t used)
{
	line[used] = '\r';
	line[used + 1] = '\n';
	line[used + 2] = '\0';
	return used + 2;
}

size_t failed(windowsio& io, const char* what, char* line, size_t size)
{
	const unsigned long code = io.lasterror();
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

int speedcode(int ratetenths)
{
	if (ratetenths <= slowesttenths)
		return 0;
	if (ratetenths >= fastesttenths)
		return maxspeed;
	const int span = fastesttenths - slowesttenths;
	return ((ratetenths - slowesttenths) * maxspeed * 2 + span) / (span * 2);
}

size_t apply(windowsio& io, const setting& want, char* line, size_t size)
{
	if (size < 4)
		return 0;
	const int speed = speedcode(want.ratetenths);
	// Windows stores a delay above 3 as given, and no keyboard has it.
	if (want.delaycode < 0 || want.delaycode > maxdelay) {
		text out(line, size - 2);
		out.add(prefix);
		out.add("delay code ");
		out.number(static_cast<unsigned>(want.delaycode));
		out.add(" is not one of Windows' 0-3");
		return finish(line, out.used());
	}
	const unsigned flags = spifupdateinifile | spifsendchange;
	io.clearerror();
	if (!io.set(spisetkeyboarddelay, static_cast<unsigned>(want.delaycode), flags))
		return failed(io, "SPI_SETKEYBOARDDELAY", line, size);
	io.clearerror();
	if (!io.set(spisetkeyboardspeed, static_cast<unsigned>(speed), flags))
		return failed(io, "SPI_SETKEYBOARDSPEED", line, size);
	unsigned long delay = 0;
	unsigned long speedheld = 0;
	io.clearerror();
	if (!io.get(spigetkeyboarddelay, delay))
		return failed(io, "SPI_GETKEYBOARDDELAY", line, size);
	io.clearerror();
	if (!io.get(spigetkeyboardspeed, speedheld))
		return failed(io, "SPI_GETKEYBOARDSPEED", line, size);
	if (delay == static_cast<unsigned long>(want.delaycode) &&
		speedheld == static_cast<unsigned long>(speed)) {
		line[0] = '\0';
		return 0;
	}
	text out(line, size - 2);
	out.add(prefix);
	out.add("Windows holds delay ");
	out.number(static_cast<unsigned>(delay));
	out.add(" and speed ");
	out.number(static_cast<unsigned>(speedheld));
	out.add(", not ");
	out.number(static_cast<unsigned>(want.delaycode));
	out.add(" and ");
	out.number(static_cast<unsigned>(speed));
	return finish(line, out.used());
}

}  // namespace typra
