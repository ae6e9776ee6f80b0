/*
 * Writes the wanted delay and period, as decimal milliseconds, into the user's lxqt/session.conf.
 * lxqt_apply makes the two strings, finds the path and hands ini_write a keyboard_edit, whose edit
 * builds the new text with qsettings_set and whose holds compares a text with the same strings.
 * The target's apply runs it on a system_rewrite; another caller can pass its own rewrite_io.
 */
#include "linux/targets/lxqt/lxqt.h"

#include <limits.h>
#include <stddef.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/store/inifile.h"
#include "linux/target.h"
#include "linux/targets/lxqt/qsettings.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const file = "lxqt/session.conf";
// ms before the first repeat, ms between repeats.
const char* const keys[] = {"delay", "interval"};
const ini_keys keyboard = {"Keyboard", keys, sizeof keys / sizeof keys[0], "=", qsettings_value};
const char* const later = "; lxqt-session sets the repeat it holds when it starts";

// [Keyboard] delay and interval set, every other byte kept.
class keyboard_edit final : public file_edit {
public:
	explicit keyboard_edit(const char* const* values) : values_(values) {}
	size_t edit(const char* old, size_t n, bool /*exists*/, char* out, size_t size, char* why,
		size_t why_size) override
	{
		const size_t made = qsettings_set(
			old, n, keyboard.group, keyboard.keys, values_, keyboard.n, out, size);
		// qsettings_set returns 0 when the text doesn't fit in size, so made isn't the length of a
		// usable text until ini_sized has judged it.
		return ini_sized(made, why, why_size);
	}
	bool holds(const char* ini, size_t n, char* why, size_t why_size) override
	{
		return ini_holds(keyboard, values_, ini, n, why, why_size);
	}

private:
	// Borrowed, in the order of keys: the array and its strings must outlive the edit.
	const char* const* values_;
};

}  // namespace

bool lxqt_apply(
	rewrite_io& io, const session& /*s*/, const setting& want, char* detail, size_t size)
{
	// A 32-bit unsigned has at most 10 digits, so 12 bytes hold one with its NUL.
	char delay[12];
	char interval[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	decimal(interval, sizeof interval, static_cast<unsigned>(want.period));
	const char* const values[] = {delay, interval};
	char path[PATH_MAX];
	const int where = config_path(file, path, sizeof path);
	keyboard_edit edit(values);
	const rewrite_job job{path, lock_style::qlockfile, ini_most};
	return ini_write(where, job, edit, io, later, detail, size);
}

namespace {

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	system_rewrite io;
	return lxqt_apply(io, s, want, detail, size);
}

const char* const names[] = {"LXQt", nullptr};
const signs lxqt = {nullptr, names, "org.lxqt.session", false};  // lxqt-session

}  // namespace

const target lxqt_target = {"LXQt at its next start", kind::desktop, nullptr, apply, &lxqt, true};

}  // namespace typra
