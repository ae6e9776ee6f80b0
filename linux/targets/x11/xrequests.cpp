#include "linux/targets/x11/xrequests.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/deadline.h"
#include "linux/io/userfile.h"
#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xauthority.h"
#include "linux/targets/x11/xcookie.h"
#include "linux/targets/x11/xdisplay.h"
#include "linux/targets/x11/xprotocol.h"
#include "text/text.h"

namespace typra {

bool check_held(const setting& want, const xkb_repeat& held, char* detail, size_t size)
{
	if (held.on && held.delay == static_cast<unsigned>(want.delay) &&
		held.interval == static_cast<unsigned>(want.period))
		return true;
	text out(detail, size);
	out.add("the X server kept delay ");
	out.number(held.delay);
	out.add(" ms, interval ");
	out.number(held.interval);
	out.add(" ms, repeat ");
	out.add(held.on ? "on" : "off");
	out.add("; try again, or see whether another program resets it");
	return false;
}

namespace {

// Who listens on a local X socket when the server is Xwayland: Xwayland
// itself, or the Wayland compositor that made the socket and started it
// (/proc/PID/comm, at most 15 bytes).
constexpr const char* xwayland_listeners[] = {"Xwayland", "gnome-shell", "mutter", "kwin_wayland",
	"sway", "labwc", "wayfire", "weston", "phoc", "cage", "river", "Hyprland", "gamescope"};

bool xwayland_listener(const char* comm)
{
	for (size_t i = 0; i < sizeof xwayland_listeners / sizeof xwayland_listeners[0]; ++i)
		if (strcmp(comm, xwayland_listeners[i]) == 0)
			return true;
	return false;
}

// Newer Xwayland announces itself to every client (xwaylandproto).
constexpr char xwayland_extension[] = "XWAYLAND";
constexpr char xkb_extension[] = "XKEYBOARD";

// The sequence numbers of typra's requests, in the order they are sent.
enum sequence : uint8_t { query_xkb = 1, query_xwayland, use_xkb, set_controls_xkb, get_xkb };

// The longest reply or event typra reads: GetControls' is the longest it asks for.
constexpr size_t packet_max = 1024;

struct exchange {
	const char* name;  // DISPLAY as given
	x11_io& io;
	x_connection& c;
	int wait_ms;  // what the deadline allows
	char* detail;
	size_t size;

	void fail(const char* cause, const char* remedy) const
	{
		text out(detail, size);
		out.add(cause);
		out.add(" (DISPLAY=");
		out.add(name);
		out.add("); ");
		out.add(remedy);
	}
	void slow() const
	{
		text out(detail, size);
		out.add("the X server (DISPLAY=");
		out.add(name);
		out.add(") did not answer within ");
		out.number(static_cast<unsigned>(wait_ms / 1000));
		out.add(".");
		out.number(static_cast<unsigned>(wait_ms % 1000 / 100));
		out.add(" s; see whether it is stopped or busy");
	}
	void garbled() const
	{
		fail("the X server sent what typra can't read as X11",
			"see whether it is a working X server");
	}
	// Each writes why the step failed into detail.
	// A send or receive that failed: late, or the server gone; when says
	// where in the exchange.
	void broken(int error, const char* when) const
	{
		if (error == ETIMEDOUT) {
			slow();
			return;
		}
		if (error == EPROTO) {
			garbled();
			return;
		}
		char cause[96];
		text out(cause, sizeof cause);
		out.add("the X server closed the connection");
		out.add(when);
		fail(cause, "see whether it still runs");
	}
	void xwayland() const
	{
		fail("the X server is Xwayland, whose repeat its Wayland compositor sets",
			"set it there, from inside the Wayland session");
	}
};

// The server's reason for a refusal, on one line.
void reason_of(const setup_reply& r, char* out, size_t size)
{
	size_t n = r.text_len < size - 1 ? r.text_len : size - 1;
	for (size_t i = 0; i < n; ++i)
		out[i] = r.text[i] >= ' ' && r.text[i] < 0x7F ? static_cast<char>(r.text[i]) : ' ';
	while (n > 0 && out[n - 1] == ' ')
		--n;
	out[n] = '\0';
}

// What the refusal's remedy is, given what became of the cookie file.
void cookie_remedy(int error, const char* file, text& out)
{
	if (error == 0) {
		out.add("check XAUTHORITY and its cookie for this display");
		return;
	}
	out.add("typra read no cookie from ");
	out.add(file);
	out.add(": ");
	out.add(file_error(error));
}

// Round trip 1: the connection setup, with the cookie if there is one.
bool setup(const x_display& d, const exchange& x)
{
	char file[512];
	const uint8_t* data = nullptr;
	size_t len = 0;
	const int unread = cookie_for(d, x.c, file, sizeof file, data, len);
	uint8_t request[12 + sizeof cookie_name + cookie_max + 4];
	const size_t n = setup_request(data ? cookie_name : nullptr,
		data ? sizeof cookie_name - 1 : 0, data, len, request, sizeof request);
	uint8_t reply[setup_kept];
	int error = x.io.send(request, n);
	if (error == 0)
		error = x.io.receive(reply, 8);
	if (error) {
		x.broken(error, " during setup");
		return false;
	}
	// No status or version it could be: not worth waiting for the rest.
	if (!setup_plausible(reply)) {
		x.garbled();
		return false;
	}
	const size_t follows = setup_follows(reply);
	const size_t skipped = follows > sizeof reply - 8 ? follows - (sizeof reply - 8) : 0;
	const size_t kept = follows - skipped;
	error = x.io.receive(reply + 8, kept);
	if (error == 0 && skipped > 0)
		error = x.io.skip(skipped);
	if (error) {
		x.broken(error, " during setup");
		return false;
	}
	setup_reply r{};
	if (!parse_setup(reply, 8 + kept, r)) {
		x.garbled();
		return false;
	}
	if (r.status != setup_success) {
		char reason[128];
		reason_of(r, reason, sizeof reason);
		text out(x.detail, x.size);
		out.add("the X server refused the connection (authorization): ");
		out.add(reason);
		out.add(" (DISPLAY=");
		out.add(x.name);
		out.add("); ");
		cookie_remedy(unread, file, out);
		return false;
	}
	if (r.max_request < largest_request) {
		char cause[128];
		text out(cause, sizeof cause);
		out.add("the X server takes requests of at most ");
		out.number(r.max_request * 4U);
		out.add(" bytes, and typra's take ");
		out.number(set_controls_bytes);
		x.fail(cause, "see whether it is a working X server");
		return false;
	}
	return true;
}

// The next reply or error, skipping events: 0, or an error for broken().
int next_packet(const exchange& x, uint8_t* p, size_t& n)
{
	for (;;) {
		// A server sending events without end still ends at the deadline.
		if (now_ms() >= x.c.deadline)
			return ETIMEDOUT;
		int error = x.io.receive(p, packet_bytes);
		if (error)
			return error;
		n = packet_size(p, packet_max);
		if (n == 0)
			return EPROTO;
		if (n > packet_bytes)
			error = x.io.receive(p + packet_bytes, n - packet_bytes);
		if (error)
			return error;
		if (p[0] == x_reply || p[0] == x_error)
			return 0;
	}
}

// Round trip 2: is XKB there for this client, and is the server Xwayland?
// XKB's opcode into opcode.
bool query(const exchange& x, uint8_t& opcode)
{
	uint8_t request[64];
	size_t n = query_extension(xkb_extension, request, sizeof request);
	n += query_extension(xwayland_extension, request + n, sizeof request - n);
	int error = x.io.send(request, n);
	bool offered[2] = {};
	uint8_t opcodes[2] = {};
	for (uint16_t seq = query_xkb; error == 0 && seq <= query_xwayland; ++seq) {
		uint8_t p[packet_max];
		error = next_packet(x, p, n);
		if (error == 0 &&
			(sequence_of(p) != seq || !parse_query_reply(p, n, offered[seq - query_xkb],
							  opcodes[seq - query_xkb])))
			error = EPROTO;
	}
	if (error) {
		x.broken(error, "");
		return false;
	}
	if (offered[1]) {
		x.xwayland();
		return false;
	}
	if (!offered[0]) {
		x.fail("the X server offers no XKB to typra (an untrusted cookie, as ssh -X "
		       "gives, hides it)",
			"connect with a trusted cookie (ssh -Y)");
		return false;
	}
	opcode = opcodes[0];
	return true;
}

// Round trip 3: use XKB, set the core keyboard (its master and every
// keyboard attached to it), read it back.
bool set_repeat(const setting& want, const exchange& x, uint8_t opcode)
{
	uint8_t request[use_extension_bytes + set_controls_bytes + get_controls_bytes];
	const auto interval = static_cast<uint16_t>(want.period > 0 ? want.period : 1);
	use_extension(opcode, request);
	set_controls(
		opcode, static_cast<uint16_t>(want.delay), interval, request + use_extension_bytes);
	get_controls(opcode, request + use_extension_bytes + set_controls_bytes);
	int error = x.io.send(request, sizeof request);
	int code = 0;
	xkb_repeat held{};
	bool done = false;
	while (error == 0 && !done) {
		uint8_t p[packet_max];
		size_t n = 0;
		error = next_packet(x, p, n);
		if (error)
			break;
		const uint16_t seq = sequence_of(p);
		bool supported = false;
		if (p[0] == x_error && seq >= use_xkb && seq <= get_xkb) {
			// SetControls has no reply: its error, if any, comes before the
			// read-back's.
			code = code ? code : p[1];
			done = seq == get_xkb;
		} else if (seq == use_xkb && parse_use_reply(p, n, supported)) {
			if (!supported) {
				x.fail("the X server's XKB is older than 1.0",
					"update the X server");
				return false;
			}
		} else if (seq == get_xkb && parse_controls(p, n, held)) {
			done = true;
		} else {
			error = EPROTO;
		}
	}
	if (error) {
		x.broken(error, " during the request");
		return false;
	}
	if (code) {
		text out(x.detail, x.size);
		out.add("the X server rejected the setting with X error ");
		out.number(static_cast<unsigned>(code));
		out.add(" (DISPLAY=");
		out.add(x.name);
		out.add("); see its log");
		return false;
	}
	return check_held(want, held, x.detail, x.size);
}

}  // namespace

bool x_set_repeat(x11_io& io, const char* display, const budget& wait, const setting& want,
	char* detail, size_t size)
{
	x_display d{};
	x_connection c{};
	c.deadline = wait.deadline;
	const exchange x = {display, io, c, wait.ms, detail, size};
	if (!parse_display(display, d)) {
		x.fail("DISPLAY names no X display", "set it as host:number, e.g. :0");
		return false;
	}
	const int error = io.connect(d, c);
	if (error == EAFNOSUPPORT) {
		x.fail("typra looks up no host names",
			"give the server's address in DISPLAY, e.g. 192.0.2.1:0");
		return false;
	}
	if (error == ETIMEDOUT) {
		x.slow();
		return false;
	}
	if (error) {
		text out(detail, size);
		out.add("no X server at DISPLAY=");
		out.add(display);
		out.add(" (");
		out.add(c.where);
		out.add(": ");
		out.add(strerror(error));
		out.add("); start one or fix DISPLAY");
		return false;
	}
	bool held = false;
	if (xwayland_listener(c.peer)) {
		x.xwayland();
	} else {
		uint8_t opcode = 0;
		held = setup(d, x) && query(x, opcode) && set_repeat(want, x, opcode);
	}
	io.close();
	return held;
}

}  // namespace typra
