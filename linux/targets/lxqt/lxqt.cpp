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
const inikeys keyboard = {"Keyboard", keys, sizeof keys / sizeof keys[0], "=", qsettingsvalue};
const char* const later = "; lxqt-session sets the repeat it holds when it starts";

// [Keyboard] delay and interval set, every other byte kept.
class keyboardedit final : public fileedit {
public:
	explicit keyboardedit(const char* const* values) : values_(values) {}
	size_t edit(const char* old, size_t n, bool /*exists*/, char* out, size_t size, char* why,
		size_t whysize) override
	{
		const size_t made = qsettingsset(
			old, n, keyboard.group, keyboard.keys, values_, keyboard.n, out, size);
		return inisized(made, why, whysize);
	}
	bool holds(const char* ini, size_t n, char* why, size_t whysize) override
	{
		return iniholds(keyboard, values_, ini, n, why, whysize);
	}

private:
	const char* const* values_;
};

}  // namespace

bool lxqtapply(rewriteio& io, const session& /*s*/, const setting& want, char* detail, size_t size)
{
	char delay[12];
	char interval[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	decimal(interval, sizeof interval, static_cast<unsigned>(want.period));
	const char* const values[] = {delay, interval};
	char path[PATH_MAX];
	const int where = configpath(file, path, sizeof path);
	keyboardedit edit(values);
	const rewritejob job{path, lockstyle::qlockfile, inimost};
	return iniwrite(where, job, edit, io, later, detail, size);
}

namespace {

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	systemrewrite io;
	return lxqtapply(io, s, want, detail, size);
}

const char* const names[] = {"LXQt", nullptr};
const signs lxqt = {nullptr, names, "org.lxqt.session", false};  // lxqt-session

}  // namespace

const target lxqttarget = {"LXQt at its next start", kind::desktop, nullptr, apply, &lxqt, true};

}  // namespace typra
