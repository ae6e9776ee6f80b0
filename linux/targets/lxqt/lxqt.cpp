#include "linux/targets/lxqt/lxqt.h"

#include <limits.h>
#include <stddef.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/lxqt/qsettings.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const file = "lxqt/session.conf";
const char* const group = "Keyboard";
// ms before the first repeat, ms between repeats.
const char* const keys[] = {"delay", "interval"};
constexpr size_t nkeys = sizeof keys / sizeof keys[0];
const char* const later = "; lxqt-session sets the repeat it holds when it starts";

// As large a file as typra edits.
constexpr size_t most = 65536;

// [Keyboard] delay and interval set, every other byte kept.
class keyboardedit final : public fileedit {
public:
	explicit keyboardedit(const char* const* values) : values_(values) {}
	size_t edit(const char* old, size_t n, bool /*exists*/, char* out, size_t size, char* why,
		size_t whysize) override
	{
		const size_t len = qsettingsset(old, n, group, keys, values_, nkeys, out, size);
		if (len == 0)
			copy(why, whysize, "is larger than typra edits");
		return len;
	}
	bool holds(const char* ini, size_t n, char* why, size_t whysize) override
	{
		for (size_t i = 0; i < nkeys; ++i) {
			char held[16];
			if (!qsettingsvalue(ini, n, group, keys[i], held, sizeof held) ||
				strcmp(held, values_[i]) != 0) {
				text w(why, whysize);
				w.add("[Keyboard] ");
				w.add(keys[i]);
				w.add("=");
				w.add(values_[i]);
				return false;
			}
		}
		return true;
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
	if (where) {
		copy(detail, size, fileerror(where));
		return false;
	}
	keyboardedit edit(values);
	const rewritejob job{path, lockstyle::qlockfile, most};
	if (rewrite(job, edit, detail, size, io) == rewritten::done)
		return true;
	text out(detail + strlen(detail), size - strlen(detail));
	out.add(later);
	return false;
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
