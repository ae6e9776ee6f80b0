#include "linux/targets/x11/x11.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kbdservice/setting.h"
#include "linux/io/deadline.h"
#include "linux/io/userfile.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xauthority.h"
#include "linux/targets/x11/xprotocol.h"
#include "text/text.h"

namespace typra {

namespace {

// The whole exchange, connect to read-back, gets this long.
constexpr int budgetms = 1500;

bool digits(const char* s, const char* end)
{
	if (s == end)
		return false;
	for (; s < end; ++s)
		if (*s < '0' || *s > '9')
			return false;
	return true;
}

int number(const char* s, const char* end)
{
	int n = 0;
	for (; s < end && n < 100000; ++s)
		n = n * 10 + (*s - '0');
	return n;
}

}  // namespace

namespace {

enum class via : uint8_t { any, local, tcp };

struct protocol {
	const char* name;
	via how;
};

constexpr protocol protocols[] = {
	{"unix", via::local}, {"tcp", via::tcp}, {"inet", via::tcp}, {"inet6", via::tcp}};

// The protocol/ before the host, if any; false for one typra can't use.
bool prefix(const char* name, const char* colon, via& how, const char*& host)
{
	how = via::any;
	host = name;
	const char* slash = strchr(name, '/');
	if (!slash || slash > colon)
		return true;
	const auto n = static_cast<size_t>(slash - name);
	for (const protocol& p : protocols)
		if (strlen(p.name) == n && strncmp(name, p.name, n) == 0) {
			how = p.how;
			host = slash + 1;
			return true;
		}
	return false;
}

// N or N.SCREEN after the colon.
bool displaynumber(const char* num, int& n)
{
	const char* dot = strchr(num, '.');
	const char* end = dot ? dot : num + strlen(num);
	if (!digits(num, end) || (dot && !digits(dot + 1, dot + strlen(dot))))
		return false;
	n = number(num, end);
	return n < 100000;
}

}  // namespace

bool parsedisplay(const char* name, xdisplay& d)
{
	d = xdisplay{};
	const char* colon = name ? strrchr(name, ':') : nullptr;
	via how = via::any;
	const char* host = nullptr;
	if (!colon || !prefix(name, colon, how, host))
		return false;
	const char* hostend = colon;
	if (hostend > host && hostend[-1] == ':')
		return false;  // host::N is DECnet
	if (*host == '[' && hostend > host + 1 && hostend[-1] == ']') {
		++host;
		--hostend;
	}
	const auto hostlen = static_cast<size_t>(hostend - host);
	if (hostlen >= sizeof d.host)
		return false;
	memcpy(d.host, host, hostlen);
	d.host[hostlen] = '\0';
	d.local = hostlen == 0 || strcmp(d.host, "unix") == 0;
	// tcp/:N asks for a network connection to nowhere; unix/host:N for
	// another machine's socket.
	if (d.local ? how == via::tcp : how == via::local)
		return false;
	return displaynumber(colon + 1, d.number);
}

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

// The cookie file, read whole, and the setup reply (its length is 16 bits
// of 4-byte units): too large for the stack, and touched only as far as used.
uint8_t cookies[xauthoritymax];
uint8_t setupbuffer[8 + (0xFFFF * 4)];
// The most a cookie's data takes in the setup request.
constexpr size_t cookiemax = 256;
// The longest reply or event typra reads: GetControls' is the longest it asks for.
constexpr size_t packetmax = 1024;

struct exchange {
	const char* name;  // DISPLAY as given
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

// The cookie for this connection, as Xau finds it: local and loopback
// connections by this host's name. 0 (data null when there is none), or what
// kept the file from being read.
int cookiefor(const xdisplay& d, const xconnection& c, char* file, size_t filesize,
	const uint8_t*& data, size_t& len)
{
	data = nullptr;
	len = 0;
	if (!xauthoritypath(getenv("XAUTHORITY"), getenv("HOME"), file, filesize))
		return 0;
	size_t n = 0;
	const int error = readfile(file, cookies, sizeof cookies, n);
	if (error == ENOENT)
		return 0;
	if (error)
		return error;
	char number[16];
	text(number, sizeof number).number(static_cast<unsigned>(d.number));
	char host[256] = {};
	const bool byname = d.local || c.loopback;
	if (byname && gethostname(host, sizeof host - 1) != 0)
		return 0;
	const xauthkey key = byname ? xauthkey{familylocal, reinterpret_cast<const uint8_t*>(host),
					      strlen(host), number}
				    : xauthkey{c.family, c.address, c.addresslen, number};
	if (!findcookie(cookies, n, key, data, len) || len > cookiemax) {
		data = nullptr;
		len = 0;
	}
	return 0;
}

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
	int error = xsend(x.c, request, n);
	if (error == 0)
		error = xreceive(x.c, setupbuffer, 8);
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
	error = xreceive(x.c, setupbuffer + 8, follows);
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
		int error = xreceive(x.c, p, packetbytes);
		if (error)
			return error;
		n = packetsize(p, packetmax);
		if (n == 0)
			return EPROTO;
		if (n > packetbytes)
			error = xreceive(x.c, p + packetbytes, n - packetbytes);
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
	int error = xsend(x.c, request, n);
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
	int error = xsend(x.c, request, sizeof request);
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

bool present(const session& s)
{
	return s.display && !s.waylanddisplay;
}

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	xdisplay d{};
	xconnection c{};
	const budget wait = budgetfor(budgetms);
	c.deadline = wait.deadline;
	const exchange x = {s.display, c, wait.ms, detail, size};
	if (!parsedisplay(s.display, d)) {
		x.fail("DISPLAY names no X display", "set it as host:number, e.g. :0");
		return false;
	}
	const int error = xconnect(d, c);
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
		out.add(s.display);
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
	xclose(c);
	return held;
}

}  // namespace

const target x11target = {"X11", kind::desktop, present, apply};

}  // namespace typra
