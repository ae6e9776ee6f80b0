#include "linux/targets/sway/sway.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/sway/i3ipc.h"
#include "linux/targets/sway/json.h"
#include "linux/targets/sway/swayio.h"
#include "text/text.h"

namespace typra {

namespace {

// The cause of a failed exchange with what helps; null for a plain strerror.
const char* cause(int error)
{
	switch (error) {
	case ENOENT:
		return "no such socket; a SWAYSOCK left from a sway that has ended? run typra in "
		       "sway's session";
	case ECONNREFUSED:
		return "nobody listening; a SWAYSOCK left from a sway that has ended? run typra in "
		       "sway's session";
	case EPROTO:
		return "not an i3-ipc answer; is SWAYSOCK sway's socket?";
	case EMSGSIZE:
		return "sway's answer is too long";
	case ECONNRESET:
		return "sway closed the connection without a whole answer";
	default:
		return nullptr;
	}
}

}  // namespace

size_t swaycommands(const setting& want, char* out, size_t size)
{
	const unsigned rate = static_cast<unsigned>(want.rate);  // repeat_rate is whole
	text command(out, size);
	command.add("input type:keyboard repeat_delay ");
	command.number(static_cast<unsigned>(want.delay));
	command.add("; input type:keyboard repeat_rate ");
	command.number(rate);
	return command.full() ? 0 : command.used();
}

namespace {

struct result {
	bool success = false;
	char* why;
	size_t size;
};

// One member of a result object.
bool resultmember(jsoncursor& in, const char* key, void* context)
{
	result& r = *static_cast<result*>(context);
	if (strcmp(key, "success") == 0) {
		r.success = in.literal("true");
		return r.success || in.literal("false");
	}
	if (strcmp(key, "error") == 0)
		return in.string(r.why, r.size);
	return in.skip();
}

}  // namespace

i3reply i3parse(const char* json, size_t len, char* error, size_t size)
{
	if (size > 0)
		error[0] = '\0';
	jsoncursor in(json, len);
	const i3reply malformed{-1, 0};
	i3reply r{0, 0};
	if (!in.eat('['))
		return malformed;
	if (in.eat(']'))
		return in.done() ? r : malformed;
	do {
		char why[200] = "";
		result one{false, why, sizeof why};
		if (!in.object(resultmember, &one))
			return malformed;
		++r.commands;
		if (!one.success && r.failed++ == 0 && size > 0) {
			strncpy(error, why, size - 1);
			error[size - 1] = '\0';
		}
	} while (in.eat(','));
	return in.eat(']') && in.done() ? r : malformed;
}

namespace {

// One input object: its name, whether it is a keyboard, and the repeat it
// shows (-1 where it shows none).
struct input {
	char* name;
	size_t size;
	bool keyboard = false;
	long delay = -1;
	long rate = -1;
};

bool inputmember(jsoncursor& in, const char* key, void* context)
{
	input& i = *static_cast<input*>(context);
	if (strcmp(key, "name") == 0)
		return in.string(i.name, i.size);
	if (strcmp(key, "type") == 0) {
		char type[16];
		const bool ok = in.string(type, sizeof type);
		i.keyboard = strcmp(type, "keyboard") == 0;
		return ok;
	}
	if (strcmp(key, "repeat_delay") == 0)
		return in.integer(i.delay);
	if (strcmp(key, "repeat_rate") == 0)
		return in.integer(i.rate);
	return in.skip();
}

// One request and its reply; false with the cause in out.
bool exchange(swayio& io, const char* path, const char* request, size_t n, char* reply, size_t size,
	size_t& len, uint32_t& type, text& out)
{
	const int error = io.exchange(path, request, n, reply, size, len, type);
	if (error == 0)
		return true;
	out.add(path);
	out.add(": ");
	const char* why = cause(error);
	if (error == ETIMEDOUT) {
		out.add("sway did not answer within ");
		out.number(static_cast<unsigned>(io.waitedms));
		out.add(" ms");
	} else {
		out.add(why ? why : strerror(error));
	}
	return false;
}

// GET_INPUTS lists every input with its settings: room for a hundred.
char inputs[64 * 1024];

}  // namespace

i3keyboards i3parseinputs(const char* json, size_t len, long delay, long rate)
{
	i3keyboards k{-1, 0, "", -1, -1};
	jsoncursor in(json, len);
	if (!in.eat('['))
		return k;
	k.shown = 0;
	if (in.eat(']'))
		return in.done() ? k : i3keyboards{-1, 0, "", -1, -1};
	do {
		char name[sizeof k.name] = "";
		input i{name, sizeof name};
		if (!in.object(inputmember, &i))
			return i3keyboards{-1, 0, "", -1, -1};
		if (!i.keyboard || i.delay < 0 || i.rate < 0)
			continue;
		++k.shown;
		if ((i.delay != delay || i.rate != rate) && k.differ++ == 0) {
			memcpy(k.name, name, sizeof k.name);
			k.delay = i.delay;
			k.rate = i.rate;
		}
	} while (in.eat(','));
	return in.eat(']') && in.done() ? k : i3keyboards{-1, 0, "", -1, -1};
}

bool swayapply(swayio& io, const char* path, const setting& want, char* detail, size_t size)
{
	char commands[128];
	char request[i3headersize + sizeof commands];
	const size_t clen = swaycommands(want, commands, sizeof commands);
	const size_t n = i3frame(i3runcommand, commands, clen, request, sizeof request);
	char reply[4096];
	size_t len = 0;
	uint32_t type = 0;
	text out(detail, size);
	if (!exchange(io, path, request, n, reply, sizeof reply, len, type, out))
		return false;
	char why[200];
	const i3reply r =
		type == i3runcommand ? i3parse(reply, len, why, sizeof why) : i3reply{-1, 0};
	if (r.failed != 0) {
		out.add("sway said: ");
		out.add(why[0] ? why : "it failed");
		return false;
	}
	if (r.commands != 2) {
		out.add("sway's answer was not understood");
		return false;
	}
	// Read back where sway shows it (1.8 on); 1.7's success is all there is.
	const size_t m = i3frame(i3getinputs, "", 0, request, sizeof request);
	if (!exchange(io, path, request, m, inputs, sizeof inputs, len, type, out))
		return false;
	const long rate = want.rate;
	const i3keyboards k = type == i3getinputs ? i3parseinputs(inputs, len, want.delay, rate)
						  : i3keyboards{-1, 0, "", -1, -1};
	if (k.shown < 0) {
		out.add("sway's list of inputs was not understood");
		return false;
	}
	if (k.differ > 0) {
		out.add("sway took the commands, but its keyboard ");
		out.clean(k.name);
		out.add(" repeats ");
		out.number(static_cast<unsigned>(k.rate));
		out.add(" a second after ");
		out.number(static_cast<unsigned>(k.delay));
		out.add(" ms");
		return false;
	}
	return true;
}

namespace {

const char* const comms[] = {"sway", nullptr};
const signs sway = {comms, nullptr, nullptr, true};

bool swaytargetapply(const session& s, const setting& want, char* detail, size_t size)
{
	systemsway io;
	return swayapply(io, s.swaysock, want, detail, size);
}

}  // namespace

const target swaytarget = {"sway", kind::desktop, nullptr, swaytargetapply, &sway, true};

}  // namespace typra
