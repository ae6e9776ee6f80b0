#ifndef TYPRA_WINDOWS_WINDOWSIO_H
#define TYPRA_WINDOWS_WINDOWSIO_H

#include <stddef.h>

namespace typra {

// SystemParametersInfo actions and flags, as WinUser.h numbers them.
constexpr unsigned spi_get_keyboard_speed = 0x000A;  // SPI_GETKEYBOARDSPEED, into a DWORD
constexpr unsigned spi_set_keyboard_speed = 0x000B;  // SPI_SETKEYBOARDSPEED, 0-31 in uiParam
constexpr unsigned spi_get_keyboard_delay = 0x0016;  // SPI_GETKEYBOARDDELAY, into an int
constexpr unsigned spi_set_keyboard_delay = 0x0017;  // SPI_SETKEYBOARDDELAY, 0-3 in uiParam
constexpr unsigned spif_update_ini_file = 0x01;  // SPIF_UPDATEINIFILE: kept in the user's profile
constexpr unsigned spif_send_change = 0x02;      // SPIF_SENDCHANGE: running programs are told
// What SPI_SETKEYBOARDSPEED and SPI_SETKEYBOARDDELAY take.
constexpr int max_speed = 31;
constexpr int max_delay = 3;

// What typra needs of Windows, behind an interface so it can be faked in
// tests.
class windows_io {
public:
	// SystemParametersInfo(action, value, nullptr, flags); false when it failed.
	virtual bool set(unsigned action, unsigned value, unsigned flags) = 0;
	// SystemParametersInfo(action, 0, &value, 0); false when it failed.
	virtual bool get(unsigned action, unsigned long& value) = 0;
	// SetLastError(0), before each call: a failed call may leave the code
	// as it was.
	virtual void clear_error() = 0;
	// GetLastError() right after a failed call; 0 when it gave none.
	virtual unsigned long last_error() = 0;
	// The system's own text for an error code: one line, NUL-terminated,
	// cut to size.
	virtual void describe(unsigned long code, char* text, size_t size) = 0;

protected:
	~windows_io() = default;
};

// The real system: user32's SystemParametersInfoW, kernel32's errors.
class system_windows final : public windows_io {
public:
	bool set(unsigned action, unsigned value, unsigned flags) override;
	bool get(unsigned action, unsigned long& value) override;
	void clear_error() override;
	unsigned long last_error() override;
	void describe(unsigned long code, char* text, size_t size) override;
};

}  // namespace typra

#endif
