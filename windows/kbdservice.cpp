/*
 * Carries out set-rate-delay requests through apply and ignores any other function; a line that
 * apply returns goes to standard error, and a failed write is dropped.
 */
#include "kbdservice/kbdservice.h"

#include <windows.h>

#include "kbdservice/setting.h"
#include "windows/apply.h"
#include "windows/windowsio.h"

void kbdservice(uint8_t function, uint8_t sub_function, uint16_t param)
{
	if (function != set_typematic || sub_function != set_rate_delay)
		return;
	typra::system_windows io;
	char line[512];
	const size_t len = typra::apply(io, typra::decode(param), line, sizeof line);
	if (len == 0)
		return;
	DWORD written = 0;
	static_cast<void>(WriteFile(
		GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(len), &written, nullptr));
}
