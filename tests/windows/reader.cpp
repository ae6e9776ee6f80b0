// What Windows holds for key repeat, seen from a process of its own:
//   reader           prints "DELAY SPEED PROFILEDELAY PROFILESPEED": SPI_GET*
//                    and the user's profile (HKCU\Control Panel\Keyboard)
//   reader set D S   first sets both, kept in the profile
// Exit status 1 when a call fails.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The profile's value as text, "-" when there is none.
void profile(const char* name, char* text, DWORD size)
{
	if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Keyboard", name, RRF_RT_REG_SZ, nullptr,
		    text, &size) != ERROR_SUCCESS)
		std::strcpy(text, "-");
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
		const UINT flags = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;
		const UINT delay = static_cast<UINT>(std::atoi(argv[2]));
		const UINT speed = static_cast<UINT>(std::atoi(argv[3]));
		if (!SystemParametersInfoW(SPI_SETKEYBOARDDELAY, delay, nullptr, flags) ||
			!SystemParametersInfoW(SPI_SETKEYBOARDSPEED, speed, nullptr, flags)) {
			std::fprintf(stderr, "reader: set failed: error %lu\n", GetLastError());
			return 1;
		}
	} else if (argc != 1) {
		std::fprintf(stderr, "usage: reader [set DELAY SPEED]\n");
		return 1;
	}
	int delay = -1;
	DWORD speed = 0;
	if (!SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ||
		!SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0)) {
		std::fprintf(stderr, "reader: get failed: error %lu\n", GetLastError());
		return 1;
	}
	char pdelay[16];
	char pspeed[16];
	profile("KeyboardDelay", pdelay, sizeof pdelay);
	profile("KeyboardSpeed", pspeed, sizeof pspeed);
	std::printf("%d %lu %s %s\n", delay, static_cast<unsigned long>(speed), pdelay, pspeed);
	return 0;
}
