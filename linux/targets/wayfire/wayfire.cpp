/*
 * Writes the repeat setting into the ini file wayfire reads. wayfire_apply finds the path with
 * wayfire_file, turns both numbers into text and hands an input_edit to ini_write along with the
 * rewrite_io to work through. input_edit supplies the two halves of that job: making the new text,
 * and telling whether a text holds the values.
 */
#include "linux/targets/wayfire/wayfire.h"

#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"
#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/store/inifile.h"
#include "linux/target.h"
#include "linux/targets/wayfire/wayfireini.h"
#include "linux/targets/wayfire/wayfireio.h"
#include "text/text.h"

namespace typra {

namespace {

// ms before the first repeat, repeats a second.
const char* const keys[] = {"kb_repeat_delay", "kb_repeat_rate"};
const ini_keys input = {"input", keys, sizeof keys / sizeof keys[0], " = ", wayfire_value};

class input_edit final : public file_edit {
public:
	explicit input_edit(const char* const* values) : values_(values) {}
	size_t edit(const char* old, size_t n, bool /*exists*/, char* out, size_t size, char* why,
		size_t why_size) override
	{
		return ini_sized(
			wayfire_set(old, n, input.group, input.keys, values_, input.n, out, size),
			why, why_size);
	}
	bool holds(const char* ini, size_t n, char* why, size_t why_size) override
	{
		return ini_holds(input, values_, ini, n, why, why_size);
	}

private:
	// Borrowed: the array must outlive the edit and follow the order of keys, delay then rate.
	const char* const* values_;
};

}  // namespace

int wayfire_file(wayfire_io& io, char* path, size_t size)
{
	const char* given = io.env("WAYFIRE_CONFIG_FILE");
	if (given) {
		if (given[0] != '/')
			return EINVAL;
		text p(path, size);
		p.add(given);
		return p.cut() ? ENAMETOOLONG : 0;
	}
	const char* config = io.env("XDG_CONFIG_HOME");
	const char* home = io.env("HOME");
	const int error = config_from(config, home, "wayfire/wayfire.ini", path, size);
	// exists is asked only about a path that could be built. When the file is there error is 0,
	// which is the answer; otherwise path is written again below.
	if (error != 0 || io.exists(path))
		return error;
	return config_from(config, home, "wayfire.ini", path, size);
}

bool wayfire_apply(wayfire_io& io, rewrite_io& files, const session& s, const setting& want,
	char* detail, size_t size)
{
	if (foreign_session(s, detail, size))
		return false;
	char path[PATH_MAX];
	const int error = wayfire_file(io, path, sizeof path);
	// EINVAL gets its message here, where the variable can be named; another error goes on to
	// ini_write with the job.
	if (error == EINVAL) {
		text out(detail, size);
		out.add("WAYFIRE_CONFIG_FILE=");
		out.clean(io.env("WAYFIRE_CONFIG_FILE"));
		out.add(" is no absolute path; typra changes no file");
		return false;
	}
	// Ten digits of a 32-bit unsigned and the NUL take 11 bytes.
	char delay[12];
	char rate[12];
	decimal(delay, sizeof delay, static_cast<unsigned>(want.delay));
	// A whole number a second: the nearest to the AT table's (2 and 30
	// exactly for the presets).
	decimal(rate, sizeof rate, static_cast<unsigned>(want.rate));
	// Paired with keys by position: 0x011F, 500 ms and 2 a second, gives "500" for kb_repeat_delay
	// and "2" for kb_repeat_rate.
	const char* const values[] = {delay, rate};
	input_edit edit(values);
	const rewrite_job job{path, lock_style::none, ini_most};
	return ini_write(error, job, edit, files, nullptr, detail, size);
}

namespace {

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	system_wayfire io;
	system_rewrite files;
	return wayfire_apply(io, files, s, want, detail, size);
}

const char* const comms[] = {"wayfire", nullptr};
const signs wayfire = {comms, nullptr, nullptr, false};

}  // namespace

const target wayfire_target = {"wayfire", kind::desktop, nullptr, apply, &wayfire};

}  // namespace typra
