#ifndef TYPRA_WINDOWS_WINDOWSIOFAKE_H
#define TYPRA_WINDOWS_WINDOWSIOFAKE_H

#include <cstdio>
#include <string>
#include <vector>

#include "windows/windowsio.h"

// A recording SystemParametersInfo: keeps what was set, fails the action
// named in failing, and can be made to hold other values than it was given.
class fake_windows final : public typra::windows_io {
public:
	std::vector<std::string> calls;
	unsigned failing = 0;
	unsigned long error = 0;      // what GetLastError() gives now
	unsigned long fail_code = 0;  // what a failing call leaves there; 0: nothing
	const char* text = "";
	unsigned long delay = 9, speed = 99;
	long force_delay = -1, force_speed = -1;

	bool set(unsigned action, unsigned value, unsigned flags) override
	{
		char line[64];
		std::snprintf(line, sizeof line, "set %04X %u %X", action, value, flags);
		calls.emplace_back(line);
		if (fails(action))
			return false;
		if (action == typra::spi_set_keyboard_delay)
			delay = force_delay >= 0 ? static_cast<unsigned long>(force_delay) : value;
		if (action == typra::spi_set_keyboard_speed)
			speed = force_speed >= 0 ? static_cast<unsigned long>(force_speed) : value;
		return true;
	}
	bool get(unsigned action, unsigned long& value) override
	{
		char line[64];
		std::snprintf(line, sizeof line, "get %04X", action);
		calls.emplace_back(line);
		if (fails(action))
			return false;
		value = action == typra::spi_get_keyboard_delay ? delay : speed;
		return true;
	}
	void clear_error() override { error = 0; }
	unsigned long last_error() override { return error; }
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
		if (fail_code)
			error = fail_code;
		return true;
	}
};

#endif
