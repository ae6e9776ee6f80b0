// What Windows holds for key repeat, seen from a process of its own:
//   reader           prints "DELAY SPEED PROFILEDELAY PROFILESPEED": SPI_GET*
//                    and the user's profile (HKCU\Control Panel\Keyboard)
//   reader set D S   first sets both, kept in the profile
//   reader launch L  runs the command line L, \uXXXX in it a UTF-16 unit
//                    (Wine's own launcher makes some of them blanks), and
//                    exits as it does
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

// Runs line with this process's standard handles; its exit status, or -1.
int launch(const char* line)
{
	static wchar_t wide[32768];
	size_t n = 0;
	for (const char* p = line; *p && n + 1 < sizeof wide / sizeof wide[0]; ++n) {
		unsigned unit = 0;
		if (p[0] == '\\' && p[1] == 'u' && std::sscanf(p + 2, "%4x", &unit) == 1) {
			wide[n] = static_cast<wchar_t>(unit);
			p += 6;
		} else {
			wide[n] = static_cast<unsigned char>(*p++);
		}
	}
	wide[n] = 0;
	STARTUPINFOW start{};
	start.cb = sizeof start;
	start.dwFlags = STARTF_USESTDHANDLES;
	start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
	start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
	start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
	PROCESS_INFORMATION child{};
	if (!CreateProcessW(
		    nullptr, wide, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child))
		return -1;
	WaitForSingleObject(child.hProcess, INFINITE);
	DWORD status = 1;
	GetExitCodeProcess(child.hProcess, &status);
	CloseHandle(child.hThread);
	CloseHandle(child.hProcess);
	return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc == 3 && std::strcmp(argv[1], "launch") == 0) {
		const int status = launch(argv[2]);
		if (status < 0)
			std::fprintf(stderr, "reader: launch failed: error %lu\n", GetLastError());
		return status < 0 ? 1 : status;
	}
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
	char profile_delay[16];
	char profile_speed[16];
	profile("KeyboardDelay", profile_delay, sizeof profile_delay);
	profile("KeyboardSpeed", profile_speed, sizeof profile_speed);
	std::printf("%d %lu %s %s\n", delay, static_cast<unsigned long>(speed), profile_delay,
		profile_speed);
	return 0;
}
