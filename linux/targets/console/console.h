#ifndef TYPRA_LINUX_TARGETS_CONSOLE_CONSOLE_H
#define TYPRA_LINUX_TARGETS_CONSOLE_CONSOLE_H

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/target.h"
#include "linux/targets/console/consoleio.h"

namespace typra {

// What a device answered besides errno values.
constexpr int no_keyboard = -1;  // the reply was 0/0: no keyboard at all
constexpr int kept = -2;         // the reply was not the request: a keyboard kept its values

struct attempt {
	const char* path;
	int error;  // errno, no_keyboard or kept
};

struct outcome {
	bool applied;
	int tried;
	attempt attempts[3];
};

// Where the user runs typra from, for a remedy that can work from there.
struct standing {
	bool root;
	bool capable;
	bool vt;  // the controlling terminal is a virtual console
};

// What to ask KDKBDREP for so that keyboards the input core repeats in
// software (USB) deliver want as nearly as the kernel's tick allows, while
// the AT driver still rounds it up to want's own table values. A tick of 0
// asks for want as it is, moved into its own table entry.
repeat request(const setting& want, long tick_ns);

// Sets the repeat on the first console device that takes it: the controlling
// terminal, then, with fallbacks, /dev/tty0 and /dev/console. Applied only
// when the kernel's reply is the request.
outcome apply_repeat(console_io& io, repeat wanted, bool fallbacks);

// Each device's answer and what helps from where the user stands, for the
// diagnostic. Returns its length; the text is cut to fit and NUL-terminated.
size_t describe(const outcome& what, const standing& where, char* detail, size_t size);

// When the virtual console in front is in graphics mode, where an X server or
// a compositor repeats keys itself, that graphical session and what helps,
// as a target names a place it did not reach (target.h); 0 and nothing written
// for a text console.
size_t graphics_front(console_io& io, char* detail, size_t size);

// The whole console target on io: request, apply, and on failure describe;
// with fallbacks (no desktop found), applied, graphics_front.
bool apply_console(
	console_io& io, const setting& want, bool vt, bool fallbacks, char* detail, size_t size);

// The console where no desktop is: every keyboard, through whichever console
// device takes it.
extern const target console_target;

// The virtual console typra runs on, behind a desktop (or the unknown
// compositor): its own device only.
extern const target vt_target;

}  // namespace typra

#endif
