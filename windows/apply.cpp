#include "windows/apply.h"

namespace typra {

namespace {

// Windows' scale: speed 0 is about 2.5 a second, 31 about 30, linear
// between (SPI_SETKEYBOARDSPEED), in tenths.
constexpr int slowesttenths = 25;
constexpr int fastesttenths = 300;

class linebuf {
public:
	linebuf(char* text, size_t size) : text_(text), size_(size) { text_[0] = '\0'; }
	linebuf& add(const char* s)
	{
		while (*s && used_ + 1 < size_)
			text_[used_++] = *s++;
		text_[used_] = '\0';
		return *this;
	}
	linebuf& add(unsigned long n)
	{
		char digits[24];
		char* p = digits + sizeof digits;
		*--p = '\0';
		do
			*--p = static_cast<char>('0' + n % 10);
		while ((n /= 10) != 0);
		return add(p);
	}
	size_t used() const { return used_; }

private:
	char* text_;
	size_t size_;
	size_t used_ = 0;
};

const char prefix[] = "typra: keyboard repeat not changed: ";

// Ends the line the Windows way, in the room the linebuf left for it.
size_t finish(char* line, size_t used)
{
	line[used] = '\r';
	line[used + 1] = '\n';
	line[used + 2] = '\0';
	return used + 2;
}

size_t failed(const spicalls& calls, const char* what, char* line, size_t size)
{
	const unsigned long code = calls.lasterror();
	char text[256];
	text[0] = '\0';
	calls.describe(code, text, sizeof text);
	linebuf out(line, size - 2);  // room for CR LF
	out.add(prefix).add(what).add(" failed (error ").add(code);
	if (text[0])
		out.add(": ").add(text);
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

size_t apply(const spicalls& calls, const setting& want, char* line, size_t size)
{
	if (size < 4)
		return 0;
	const int speed = speedcode(want.ratetenths);
	// Windows stores a delay above 3 as given, and no keyboard has it.
	if (want.delaycode < 0 || want.delaycode > maxdelay) {
		linebuf out(line, size - 2);
		out.add(prefix).add("delay code ").add(static_cast<unsigned long>(want.delaycode));
		out.add(" is not one of Windows' 0-3");
		return finish(line, out.used());
	}
	const unsigned flags = spifupdateinifile | spifsendchange;
	if (!calls.set(spisetkeyboarddelay, static_cast<unsigned>(want.delaycode), flags))
		return failed(calls, "SPI_SETKEYBOARDDELAY", line, size);
	if (!calls.set(spisetkeyboardspeed, static_cast<unsigned>(speed), flags))
		return failed(calls, "SPI_SETKEYBOARDSPEED", line, size);
	unsigned long delay = 0;
	unsigned long speedheld = 0;
	if (!calls.get(spigetkeyboarddelay, &delay))
		return failed(calls, "SPI_GETKEYBOARDDELAY", line, size);
	if (!calls.get(spigetkeyboardspeed, &speedheld))
		return failed(calls, "SPI_GETKEYBOARDSPEED", line, size);
	if (delay == static_cast<unsigned long>(want.delaycode) &&
		speedheld == static_cast<unsigned long>(speed)) {
		line[0] = '\0';
		return 0;
	}
	linebuf out(line, size - 2);
	out.add(prefix).add("Windows holds delay ").add(delay).add(" and speed ").add(speedheld);
	out.add(", not ").add(static_cast<unsigned long>(want.delaycode)).add(" and ");
	out.add(static_cast<unsigned long>(speed));
	return finish(line, out.used());
}

}  // namespace typra
