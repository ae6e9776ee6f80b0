#ifndef TYPRA_LINUX_TARGETS_CONSOLE_CONSOLEIO_H
#define TYPRA_LINUX_TARGETS_CONSOLE_CONSOLEIO_H

#include <stddef.h>

namespace typra {

// KDGETMODE's answer for a console an X server or a compositor drew on
// (KD_GRAPHICS, linux/kd.h); KD_TEXT is 0.
constexpr int graphics_mode = 1;

// Key repeat in milliseconds, as KDKBDREP takes it.
struct repeat {
	int delay;
	int period;
};

// The system calls the console needs, behind an interface so they can be
// faked in tests. Errors come back as positive errno values, but open's,
// which shares its return with the descriptor, as -errno.
class console_io {
public:
	// A descriptor, or -errno.
	virtual int open(const char* path) = 0;
	// KDKBDREP: 0, the kernel's reply left in r; or errno.
	virtual int set_repeat(int fd, repeat& r) = 0;
	virtual void close(int fd) = 0;
	// The kernel's tick in nanoseconds, 0 when unknown.
	virtual long tick() = 0;
	// The virtual console in front: its name (tty7) into name, its
	// KDGETMODE into mode: 0, or errno.
	virtual int front_mode(char* name, size_t size, int& mode) = 0;
	// Asked only for the remedy, once something failed.
	virtual bool root() = 0;     // effective user id 0
	virtual bool capable() = 0;  // CAP_SYS_TTY_CONFIG in the effective set

protected:
	~console_io() = default;
};

// The real console devices, tick and privileges.
class system_console final : public console_io {
public:
	int open(const char* path) override;
	int set_repeat(int fd, repeat& r) override;
	void close(int fd) override;
	long tick() override;
	int front_mode(char* name, size_t size, int& mode) override;
	bool root() override;
	bool capable() override;
};

}  // namespace typra

#endif
