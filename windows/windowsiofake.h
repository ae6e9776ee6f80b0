#ifndef TYPRA_TESTS_FAKES_WINDOWSIO_H
#define TYPRA_TESTS_FAKES_WINDOWSIO_H

#include <cstdio>
#include <string>
#include <vector>

#include "windows/windowsio.h"

// A recording SystemParametersInfo: keeps what was set, fails the action
// named in failing, and can be made to hold other values than it was given.
class fakewindows final : public typra::windowsio {
public:
	std::vector<std::string> calls;
	unsigned failing = 0;
	unsigned long error = 0;     // what GetLastError() gives now
	unsigned long failcode = 0;  // what a failing call leaves there; 0: nothing
	const char* text = "";
	unsigned long delay = 9, speed = 99;
	long forcedelay = -1, forcespeed = -1;

	bool set(unsigned action, unsigned value, unsigned flags) override
	{
		char line[64];
		std::snprintf(line, sizeof line, "set %04X %u %X", action, value, flags);
		calls.emplace_back(line);
		if (fails(action))
			return false;
		if (action == typra::spisetkeyboarddelay)
			delay = forcedelay >= 0 ? static_cast<unsigned long>(forcedelay) : value;
		if (action == typra::spisetkeyboardspeed)
			speed = forcespeed >= 0 ? static_cast<unsigned long>(forcespeed) : value;
		return true;
	}
	bool get(unsigned action, unsigned long& value) override
	{
		char line[64];
		std::snprintf(line, sizeof line, "get %04X", action);
		calls.emplace_back(line);
		if (fails(action))
			return false;
		value = action == typra::spigetkeyboarddelay ? delay : speed;
		return true;
	}
	void clearerror() override { error = 0; }
	unsigned long lasterror() override { return error; }
	void describe(unsigned long code, char* out, size_t size) override
	{
		if (code == error)
			std::snprintf(out, size, "%s", text);
	}

private:
	bool fails(unsigned action)
	{
		if (action != failing)
			return false;
		if (failcode)
			error = failcode;
		return true;
	}
};

#endif
