/*
 * Turns a repeat setting into two sway commands, sends them over sway's IPC socket and checks that
 * they took. sway_apply drives it: it frames and exchanges the commands, lets i3_parse judge the
 * answer, then asks for the list of inputs and has i3_parse_inputs compare the keyboards. Both
 * parsers walk the JSON with a json_cursor and a member callback that fills a struct passed as its
 * context. The first failure ends the run with its reason in detail; success adds no text there.
 */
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

size_t sway_commands(const setting& want, char* out, size_t size)
{
	const unsigned rate = static_cast<unsigned>(want.rate);  // repeat_rate is whole
	text command(out, size);
	command.add("input type:keyboard repeat_delay ");
	command.number(static_cast<unsigned>(want.delay));
	command.add("; input type:keyboard repeat_rate ");
	command.number(rate);
	// Text that doesn't fit gives 0, not the length of a cut command.
	return command.full() ? 0 : command.used();
}

namespace {

struct result {
	// Stays false when the object has no "success", so such a result counts as failed.
	bool success = false;
	char* why;
	size_t size;
};

// One member of a result object.
bool result_member(json_cursor& in, const char* key, void* context)
{
	result& r = *static_cast<result*>(context);
	if (strcmp(key, "success") == 0) {
		r.success = in.literal("true");
		// A value that is neither word, such as tru, fails the member and with it the whole reply.
		return r.success || in.literal("false");
	}
	if (strcmp(key, "error") == 0)
		return in.string(r.why, r.size);
	return in.skip();
}

}  // namespace

i3_reply i3_parse(const char* json, size_t len, char* error, size_t size)
{
	if (size > 0)
		error[0] = '\0';
	json_cursor in(json, len);
	// -1 tells a broken reply from an empty array, which gives 0 commands.
	const i3_reply malformed{-1, 0};
	i3_reply r{0, 0};
	if (!in.eat('['))
		return malformed;
	if (in.eat(']'))
		return in.done() ? r : malformed;
	do {
		// Fresh for each object, so one result's error can't be taken for the next one's.
		char why[200] = "";
		result one{false, why, sizeof why};
		if (!in.object(result_member, &one))
			return malformed;
		++r.commands;
		// failed goes up before size is tested, so failures count even with no room for text. With
		// two failures, failed++ yields 0 only for the first, whose error is kept.
		if (!one.success && r.failed++ == 0 && size > 0) {
			strncpy(error, why, size - 1);
			// strncpy puts no NUL after a text of size - 1 bytes or more.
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

bool input_member(json_cursor& in, const char* key, void* context)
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
bool exchange(sway_io& io, const char* path, const char* request, size_t n, char* reply,
	size_t size, size_t& len, uint32_t& type, text& out)
{
	const int error = io.exchange(path, request, n, reply, size, len, type);
	if (error == 0)
		return true;
	out.add(path);
	out.add(": ");
	const char* why = cause(error);
	// The timeout is told apart here because its text needs a number: the wait of the exchange
	// just made.
	if (error == ETIMEDOUT) {
		out.add("sway did not answer within ");
		out.number(static_cast<unsigned>(io.waited_ms));
		out.add(" ms");
	} else {
		out.add(why ? why : strerror(error));
	}
	return false;
}

// GET_INPUTS lists every input with its settings: room for a hundred.
char inputs[64 * 1024];

}  // namespace

i3_keyboards i3_parse_inputs(const char* json, size_t len, long delay, long rate)
{
	i3_keyboards k{-1, 0, "", -1, -1};
	json_cursor in(json, len);
	if (!in.eat('['))
		return k;
	k.shown = 0;
	if (in.eat(']'))
		return in.done() ? k : i3_keyboards{-1, 0, "", -1, -1};
	do {
		char name[sizeof k.name] = "";
		input i{name, sizeof name};
		if (!in.object(input_member, &i))
			return i3_keyboards{-1, 0, "", -1, -1};
		// continue in a do-while still runs the condition, so the comma is eaten and the walk goes
		// on. A pointer, or a keyboard with only one of the two numbers, is neither counted nor
		// compared.
		if (!i.keyboard || i.delay < 0 || i.rate < 0)
			continue;
		++k.shown;
		// With 500 and 30 wanted, a keyboard at 660 and 25 makes differ 1 and is the one reported;
		// later ones only raise the count.
		if ((i.delay != delay || i.rate != rate) && k.differ++ == 0) {
			memcpy(k.name, name, sizeof k.name);
			k.delay = i.delay;
			k.rate = i.rate;
		}
	} while (in.eat(','));
	return in.eat(']') && in.done() ? k : i3_keyboards{-1, 0, "", -1, -1};
}

bool sway_apply(sway_io& io, const char* path, const setting& want, char* detail, size_t size)
{
	// The fixed words of both commands take 67 bytes, which leaves ample room for the numbers.
	char commands[128];
	char request[i3_header_size + sizeof commands];
	const size_t commands_len = sway_commands(want, commands, sizeof commands);
	const size_t n = i3_frame(i3_run_command, commands, commands_len, request, sizeof request);
	char reply[4096];
	size_t len = 0;
	uint32_t type = 0;
	text out(detail, size);
	if (!exchange(io, path, request, n, reply, sizeof reply, len, type, out))
		return false;
	char why[200];
	// A reply of another type leaves why unset, but its failed is 0, so why is not read below.
	const i3_reply r =
		type == i3_run_command ? i3_parse(reply, len, why, sizeof why) : i3_reply{-1, 0};
	// Asked before the count, so that sway's own words win over the general message.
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
	const size_t m = i3_frame(i3_get_inputs, "", 0, request, sizeof request);
	// request can be reused, the first exchange being over. inputs is one static buffer, so calls
	// must not overlap.
	if (!exchange(io, path, request, m, inputs, sizeof inputs, len, type, out))
		return false;
	const long rate = want.rate;
	const i3_keyboards k = type == i3_get_inputs
				       ? i3_parse_inputs(inputs, len, want.delay, rate)
				       : i3_keyboards{-1, 0, "", -1, -1};
	if (k.shown < 0) {
		out.add("sway's list of inputs was not understood");
		return false;
	}
	// When no keyboard shows its repeat, differ is 0 as well and sway's two successes decide.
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

bool sway_target_apply(const session& s, const setting& want, char* detail, size_t size)
{
	system_sway io;
	return sway_apply(io, s.sway_sock, want, detail, size);
}

}  // namespace

const target sway_target = {"sway", kind::desktop, nullptr, sway_target_apply, &sway, true};

}  // namespace typra
