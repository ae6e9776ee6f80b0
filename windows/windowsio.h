#ifndef TYPRA_WINDOWS_WINDOWSIO_H
#define TYPRA_WINDOWS_WINDOWSIO_H

#include <stddef.h>

namespace typra {

// SystemParametersInfo actions and flags, as WinUser.h numbers them.
constexpr unsigned spigetkeyboardspeed = 0x000A;  // SPI_GETKEYBOARDSPEED, into a DWORD
constexpr unsigned spisetkeyboardspeed = 0x000B;  // SPI_SETKEYBOARDSPEED, 0-31 in uiParam
constexpr unsigned spigetkeyboarddelay = 0x0016;  // SPI_GETKEYBOARDDELAY, into an int
constexpr unsigned spisetkeyboarddelay = 0x0017;  // SPI_SETKEYBOARDDELAY, 0-3 in uiParam
constexpr unsigned spifupdateinifile = 0x01;      // SPIF_UPDATEINIFILE: kept in the user's profile
constexpr unsigned spifsendchange = 0x02;         // SPIF_SENDCHANGE: running programs are told
// What SPI_SETKEYBOARDSPEED and SPI_SETKEYBOARDDELAY take.
constexpr int maxspeed = 31;
constexpr int maxdelay = 3;

// What typra needs of Windows, behind an interface so it can be faked in
// tests.
class windowsio {
public:
	// SystemParametersInfo(action, value, nullptr, flags); false when it failed.
	virtual bool set(unsigned action, unsigned value, unsigned flags) = 0;
	// SystemParametersInfo(action, 0, &value, 0); false when it failed.
	virtual bool get(unsigned action, unsigned long& value) = 0;
	// SetLastError(0), before each call: a failed call may leave the code
	// as it was.
	virtual void clearerror() = 0;
	// GetLastError() right after a failed call; 0 when it gave none.
	virtual unsigned long lasterror() = 0;
	// The system's own text for an error code: one line, NUL-terminated,
	// cut to size.
	virtual void describe(unsigned long code, char* text, size_t size) = 0;

protected:
	~windowsio() = default;
};

// The real system: user32's SystemParametersInfoW, kernel32's errors.
class systemwindows final : public windowsio {
public:
	bool set(unsigned action, unsigned value, unsigned flags) override;
	bool get(unsigned action, unsigned long& value) override;
	void clearerror() override;
	unsigned long lasterror() override;
	void describe(unsigned long code, char* text, size_t size) override;
};

}  // namespace typra

#endif
