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

bool checkheld(const setting& want, const xkbrepeat& held, char* detail, size_t size)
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
constexpr const char* xwaylandlisteners[] = {"Xwayland", "gnome-shell", "mutter", "kwin_wayland",
	"sway", "labwc", "wayfire", "weston", "phoc", "cage", "river", "Hyprland", "gamescope"};

bool xwaylandlistener(const char* comm)
{
	for (size_t i = 0; i < sizeof xwaylandlisteners / sizeof xwaylandlisteners[0]; ++i)
		if (strcmp(comm, xwaylandlisteners[i]) == 0)
			return true;
	return false;
}

// Newer Xwayland announces itself to every client (xwaylandproto).
constexpr char xwaylandextension[] = "XWAYLAND";
constexpr char xkbextension[] = "XKEYBOARD";

// The sequence numbers of typra's requests, in the order they are sent.
enum sequence : uint8_t { queryxkb = 1, queryxwayland, usexkb, setcontrolsxkb, getxkb };

// The setup reply (its length is 16 bits of 4-byte units): too large for
// the stack, and touched only as far as used.
uint8_t setupbuffer[8 + (0xFFFF * 4)];
// The longest reply or event typra reads: GetControls' is the longest it asks for.
constexpr size_t packetmax = 1024;

struct exchange {
	const char* name;  // DISPLAY as given
	x11io& io;
	xconnection& c;
	int waitms;  // what the deadline allows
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
		out.number(static_cast<unsigned>(waitms / 1000));
		out.add(".");
		out.number(static_cast<unsigned>(waitms % 1000 / 100));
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
void reasonof(const setupreply& r, char* out, size_t size)
{
	size_t n = r.textlen < size - 1 ? r.textlen : size - 1;
	for (size_t i = 0; i < n; ++i)
		out[i] = r.text[i] >= ' ' && r.text[i] < 0x7F ? static_cast<char>(r.text[i]) : ' ';
	while (n > 0 && out[n - 1] == ' ')
		--n;
	out[n] = '\0';
}

// What the refusal's remedy is, given what became of the cookie file.
void cookieremedy(int error, const char* file, text& out)
{
	if (error == 0) {
		out.add("check XAUTHORITY and its cookie for this display");
		return;
	}
	out.add("typra read no cookie from ");
	out.add(file);
	out.add(": ");
	out.add(fileerror(error));
}

// Round trip 1: the connection setup, with the cookie if there is one.
bool setup(const xdisplay& d, const exchange& x)
{
	char file[512];
	const uint8_t* data = nullptr;
	size_t len = 0;
	const int unread = cookiefor(d, x.c, file, sizeof file, data, len);
	uint8_t request[12 + sizeof cookiename + cookiemax + 4];
	const size_t n = setuprequest(data ? cookiename : nullptr, data ? sizeof cookiename - 1 : 0,
		data, len, request, sizeof request);
	int error = x.io.send(request, n);
	if (error == 0)
		error = x.io.receive(setupbuffer, 8);
	if (error) {
		x.broken(error, " during setup");
		return false;
	}
	// No status or version it could be: not worth waiting for the rest.
	if (!setupplausible(setupbuffer)) {
		x.garbled();
		return false;
	}
	const size_t follows = setupfollows(setupbuffer);
	error = x.io.receive(setupbuffer + 8, follows);
	if (error) {
		x.broken(error, " during setup");
		return false;
	}
	setupreply r{};
	if (!parsesetup(setupbuffer, 8 + follows, r)) {
		x.garbled();
		return false;
	}
	if (r.status != setupsuccess) {
		char reason[128];
		reasonof(r, reason, sizeof reason);
		text out(x.detail, x.size);
		out.add("the X server refused the connection (authorization): ");
		out.add(reason);
		out.add(" (DISPLAY=");
		out.add(x.name);
		out.add("); ");
		cookieremedy(unread, file, out);
		return false;
	}
	if (r.maxrequest < largestrequest) {
		char cause[128];
		text out(cause, sizeof cause);
		out.add("the X server takes requests of at most ");
		out.number(r.maxrequest * 4U);
		out.add(" bytes, and typra's take ");
		out.number(setcontrolsbytes);
		x.fail(cause, "see whether it is a working X server");
		return false;
	}
	return true;
}

// The next reply or error, skipping events: 0, or an error for broken().
int nextpacket(const exchange& x, uint8_t* p, size_t& n)
{
	for (;;) {
		// A server sending events without end still ends at the deadline.
		if (nowms() >= x.c.deadline)
			return ETIMEDOUT;
		int error = x.io.receive(p, packetbytes);
		if (error)
			return error;
		n = packetsize(p, packetmax);
		if (n == 0)
			return EPROTO;
		if (n > packetbytes)
			error = x.io.receive(p + packetbytes, n - packetbytes);
		if (error)
			return error;
		if (p[0] == xreply || p[0] == xerror)
			return 0;
	}
}

// Round trip 2: is XKB there for this client, and is the server Xwayland?
// XKB's opcode into opcode.
bool query(const exchange& x, uint8_t& opcode)
{
	uint8_t request[64];
	size_t n = queryextension(xkbextension, request, sizeof request);
	n += queryextension(xwaylandextension, request + n, sizeof request - n);
	int error = x.io.send(request, n);
	bool offered[2] = {};
	uint8_t opcodes[2] = {};
	for (uint16_t seq = queryxkb; error == 0 && seq <= queryxwayland; ++seq) {
		uint8_t p[packetmax];
		error = nextpacket(x, p, n);
		if (error == 0 &&
			(sequenceof(p) != seq || !parsequeryreply(p, n, offered[seq - queryxkb],
							 opcodes[seq - queryxkb])))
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
bool setrepeat(const setting& want, const exchange& x, uint8_t opcode)
{
	uint8_t request[useextensionbytes + setcontrolsbytes + getcontrolsbytes];
	const auto interval = static_cast<uint16_t>(want.period > 0 ? want.period : 1);
	useextension(opcode, request);
	setcontrols(
		opcode, static_cast<uint16_t>(want.delay), interval, request + useextensionbytes);
	getcontrols(opcode, request + useextensionbytes + setcontrolsbytes);
	int error = x.io.send(request, sizeof request);
	int code = 0;
	xkbrepeat held{};
	bool done = false;
	while (error == 0 && !done) {
		uint8_t p[packetmax];
		size_t n = 0;
		error = nextpacket(x, p, n);
		if (error)
			break;
		const uint16_t seq = sequenceof(p);
		bool supported = false;
		if (p[0] == xerror && seq >= usexkb && seq <= getxkb) {
			// SetControls has no reply: its error, if any, comes before the
			// read-back's.
			code = code ? code : p[1];
			done = seq == getxkb;
		} else if (seq == usexkb && parseusereply(p, n, supported)) {
			if (!supported) {
				x.fail("the X server's XKB is older than 1.0",
					"update the X server");
				return false;
			}
		} else if (seq == getxkb && parsecontrols(p, n, held)) {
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
	return checkheld(want, held, x.detail, x.size);
}

}  // namespace

bool xsetrepeat(x11io& io, const char* display, const budget& wait, const setting& want,
	char* detail, size_t size)
{
	xdisplay d{};
	xconnection c{};
	c.deadline = wait.deadline;
	const exchange x = {display, io, c, wait.ms, detail, size};
	if (!parsedisplay(display, d)) {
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
	if (xwaylandlistener(c.peer)) {
		x.xwayland();
	} else {
		uint8_t opcode = 0;
		held = setup(d, x) && query(x, opcode) && setrepeat(want, x, opcode);
	}
	io.close();
	return held;
}

}  // namespace typra
