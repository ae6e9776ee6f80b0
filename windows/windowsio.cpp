/*
 * Implements windows_io on SystemParametersInfoW and the calling thread's last-error code. The
 * caller clears that code before a call and reads it right after a failure, so set and get must
 * not disturb it on their way out.
 */
#include "windows/windowsio.h"

#include <stddef.h>
#include <windows.h>

// The header carries its own copies of these numbers, without windows.h; a wrong copy stops the
// build here.
static_assert(typra::spi_get_keyboard_speed == SPI_GETKEYBOARDSPEED, "WinUser.h");
static_assert(typra::spi_set_keyboard_speed == SPI_SETKEYBOARDSPEED, "WinUser.h");
static_assert(typra::spi_get_keyboard_delay == SPI_GETKEYBOARDDELAY, "WinUser.h");
static_assert(typra::spi_set_keyboard_delay == SPI_SETKEYBOARDDELAY, "WinUser.h");
static_assert(typra::spif_update_ini_file == SPIF_UPDATEINIFILE, "WinUser.h");
static_assert(typra::spif_send_change == SPIF_SENDCHANGE, "WinUser.h");

namespace typra {

bool system_windows::set(unsigned action, unsigned value, unsigned flags)
{
	return SystemParametersInfoW(action, value, nullptr, flags) != FALSE;
}

bool system_windows::get(unsigned action, unsigned long& value)
{
	// The delay comes as an int, the speed as a DWORD.
	if (action == SPI_GETKEYBOARDDELAY) {
		// The call writes through an untyped pointer, so the variable must have the type this
		// action fills.
		int delay = -1;
		const bool ok = SystemParametersInfoW(action, 0, &delay, 0) != FALSE;
		value = static_cast<unsigned long>(delay);
		return ok;
	}
	DWORD speed = ~DWORD{0};
	const bool ok = SystemParametersInfoW(action, 0, &speed, 0) != FALSE;
	value = speed;
	return ok;
}

void system_windows::clear_error()
{
	SetLastError(0);
}

unsigned long system_windows::last_error()
{
	return GetLastError();
}

void system_windows::describe(unsigned long code, char* text, size_t size)
{
	// Returns 0 on failure, which leaves text empty, and failed then omits the cause.
	DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
					 FORMAT_MESSAGE_MAX_WIDTH_MASK,
		nullptr, code, 0, text, static_cast<DWORD>(size), nullptr);
	// The system's text ends in blanks or a line ending.
	while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ')
		--n;
	text[n] = '\0';
}

}  // namespace typra
