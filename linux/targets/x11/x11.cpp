#include "linux/targets/x11/x11.h"
#include "linux/io/deadline.h"
#include "linux/io/socket.h"
#include "text/text.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xauth.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
// xkb.h names a struct member `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

// libxcb-xkb needs these two from libxcb's xcb_util.o, which would also
// bring xcb_connect and, with it, glibc's name lookup (half a megabyte in a
// static executable). typra connects by itself, so it defines them here.
extern "C" int xcb_popcount(uint32_t mask)
{
	return __builtin_popcount(mask);
}

// NOLINTNEXTLINE(readability-non-const-parameter): as xcbext.h declares it
extern "C" int xcb_sumof(uint8_t* list, int len)  // cppcheck-suppress constParameter
{
	int sum = 0;
	for (int i = 0; i < len; ++i)
		sum += list[i];
	return sum;
}

namespace typra {

namespace {

// The whole exchange, connect to read-back, gets this long.
constexpr int budgetms = 1500;
// X11 display N listens on TCP port 6000 + N (X Window System Protocol, "Connection Setup").
constexpr int xtcpport = 6000;
// XKB 1.0 is all SetControls and GetControls need.
constexpr uint16_t xkbmajor = 1;
constexpr uint16_t xkbminor = 0;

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

enum class via { any, local, tcp };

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

struct exchange {
	const xdisplay& d;
	const char* name;  // DISPLAY as given
	long long deadline;
	char* detail;
	size_t size;

	int left() const
	{
		const long long ms = deadline - nowms();
		return ms > 0 ? static_cast<int>(ms) : 0;
	}
	bool fail(const char* cause, const char* remedy) const
	{
		text out(detail, size);
		out.add(cause);
		out.add(" (DISPLAY=");
		out.add(name);
		out.add("); ");
		out.add(remedy);
		return false;
	}
	bool slow() const
	{
		text out(detail, size);
		out.add("the X server (DISPLAY=");
		out.add(name);
		out.add(") did not answer within ");
		out.number(static_cast<unsigned>(budgetms / 1000));
		out.add(".");
		out.number(static_cast<unsigned>(budgetms % 1000 / 100));
		out.add(" s; see whether it is stopped or busy");
		return false;
	}
};

// The local server's socket: Linux's abstract name first, as libxcb does,
// then the file.
int connectlocal(const exchange& x, char* path, size_t pathsize)
{
	text out(path, pathsize);
	out.add("/tmp/.X11-unix/X");
	out.number(static_cast<unsigned>(x.d.number));
	const int fd = unixconnect(path, true);
	if (fd >= 0 || fd == -ETIMEDOUT)
		return fd;
	return unixconnect(path);
}

// The server's socket; no name lookup, which may wait far longer than the budget.
int connectserver(const exchange& x, bool& loopback, char* path, size_t pathsize)
{
	loopback = false;
	if (x.d.local)
		return connectlocal(x, path, pathsize);
	const uint16_t port = htons(static_cast<uint16_t>(xtcpport + x.d.number));
	text out(path, pathsize);
	out.add(x.d.host);
	out.add(" port ");
	out.number(static_cast<unsigned>(xtcpport + x.d.number));
	sockaddr_in in4{};
	in4.sin_family = AF_INET;
	in4.sin_port = port;
	sockaddr_in6 in6{};
	in6.sin6_family = AF_INET6;
	in6.sin6_port = port;
	if (strcmp(x.d.host, "localhost") == 0 ||
		inet_pton(AF_INET, x.d.host, &in4.sin_addr) == 1) {
		if (strcmp(x.d.host, "localhost") == 0)
			in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		loopback = (ntohl(in4.sin_addr.s_addr) >> 24) == 127;
		return connectwithin(
			reinterpret_cast<const sockaddr*>(&in4), sizeof in4, x.deadline);
	}
	if (inet_pton(AF_INET6, x.d.host, &in6.sin6_addr) == 1) {
		loopback = IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr);
		return connectwithin(
			reinterpret_cast<const sockaddr*>(&in6), sizeof in6, x.deadline);
	}
	return -EAFNOSUPPORT;
}

// Xau's families (X11/Xauth.h: FamilyLocal; X.h: FamilyInternet, FamilyInternet6).
constexpr unsigned short familylocal = FamilyLocal;
constexpr unsigned short familyinternet = 0;
constexpr unsigned short familyinternet6 = 6;

// The cookie for this display from XAUTHORITY (or ~/.Xauthority), found as
// libxcb finds it: local and loopback connections by this host's name.
Xauth* cookie(int fd, const xdisplay& d, bool loopback)
{
	char num[16];
	text n(num, sizeof num);
	n.number(static_cast<unsigned>(d.number));
	char* names[] = {const_cast<char*>("MIT-MAGIC-COOKIE-1")};
	int lengths[] = {18};
	unsigned short family = familylocal;
	char host[256] = {};
	const char* addr = host;
	size_t addrlen = 0;
	sockaddr_storage peer{};
	socklen_t peerlen = sizeof peer;
	if (d.local || loopback) {
		if (gethostname(host, sizeof host - 1) != 0)
			return nullptr;
		addrlen = strlen(host);
	} else if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerlen) == 0) {
		if (peer.ss_family == AF_INET) {
			family = familyinternet;
			addr = reinterpret_cast<const char*>(
				&reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr);
			addrlen = 4;
		} else {
			family = familyinternet6;
			addr = reinterpret_cast<const char*>(
				&reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr);
			addrlen = 16;
		}
	}
	return XauGetBestAuthByAddr(family, static_cast<unsigned short>(addrlen), addr,
		static_cast<unsigned short>(strlen(num)), num, 1, names, lengths);
}

// libxcb reads the connection setup reply blocking, with no time limit: an
// alarm shuts the socket down when the budget runs out, which ends its wait.
volatile sig_atomic_t watched = -1;
volatile sig_atomic_t expired = 0;

void onalarm(int /*signal*/)
{
	expired = 1;
	if (watched >= 0)
		shutdown(watched, SHUT_RDWR);  // async-signal-safe (POSIX)
}

// libxcb writes a refusal's reason to standard error itself: it goes
// into reason instead, cut to one line.
xcb_connection_t* setup(int fd, Xauth* auth, const exchange& x, char* reason, size_t size)
{
	xcb_auth_info_t info{};
	if (auth) {
		info.namelen = auth->name_length;
		info.name = auth->name;
		info.datalen = auth->data_length;
		info.data = auth->data;
	}
	int sink[2] = {-1, -1};
	const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
	if (pipe2(sink, O_CLOEXEC | O_NONBLOCK) == 0)
		dup2(sink[1], STDERR_FILENO);

	struct sigaction on = {};
	struct sigaction old = {};
	on.sa_handler = onalarm;  // no SA_RESTART
	sigemptyset(&on.sa_mask);
	sigaction(SIGALRM, &on, &old);
	watched = fd;
	expired = 0;
	itimerval timer{};
	const int ms = x.left() > 0 ? x.left() : 1;
	timer.it_value.tv_sec = ms / 1000;
	timer.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
	setitimer(ITIMER_REAL, &timer, nullptr);
	xcb_connection_t* c = xcb_connect_to_fd(fd, auth ? &info : nullptr);
	timer = itimerval{};
	setitimer(ITIMER_REAL, &timer, nullptr);
	watched = -1;
	sigaction(SIGALRM, &old, nullptr);

	reason[0] = '\0';
	if (sink[0] >= 0) {
		if (saved >= 0)
			dup2(saved, STDERR_FILENO);
		else
			close(STDERR_FILENO);
		ssize_t n = read(sink[0], reason, size - 1);
		n = n > 0 ? n : 0;
		for (ssize_t i = 0; i < n; ++i)
			if (static_cast<unsigned char>(reason[i]) < ' ')
				reason[i] = ' ';
		while (n > 0 && reason[n - 1] == ' ')
			--n;
		reason[n] = '\0';
		close(sink[0]);
		close(sink[1]);
	}
	if (saved >= 0)
		close(saved);
	return c;
}

enum class waited { reply, broken, late };

// The reply (or error) to request seq, waiting no longer than the deadline.
waited await(xcb_connection_t* c, unsigned seq, const exchange& x, void** reply,
	xcb_generic_error_t** error)
{
	*reply = nullptr;
	*error = nullptr;
	for (;;) {
		if (xcb_poll_for_reply(c, seq, reply, error))
			return *reply || *error ? waited::reply : waited::broken;
		if (xcb_connection_has_error(c))
			return waited::broken;
		if (waitready(xcb_get_file_descriptor(c), POLLIN, x.deadline) == ETIMEDOUT)
			return waited::late;
	}
}

bool talk(xcb_connection_t* c, const setting& want, const exchange& x)
{
	// Round trip 2: is XKB there for this client? The prefetch fills
	// libxcb's own cache, so the XKB requests below don't wait for it.
	xcb_prefetch_extension_data(c, &xcb_xkb_id);
	const xcb_query_extension_cookie_t query = xcb_query_extension(c, 9, "XKEYBOARD");
	if (xcb_flush(c) <= 0)
		return x.fail("the X server closed the connection", "see whether it still runs");
	void* reply = nullptr;
	xcb_generic_error_t* error = nullptr;
	waited w = await(c, query.sequence, x, &reply, &error);
	if (w == waited::late)
		return x.slow();
	if (w == waited::broken)
		return x.fail("the X server closed the connection", "see whether it still runs");
	const bool offered = reply && static_cast<xcb_query_extension_reply_t*>(reply)->present;
	free(reply);
	free(error);
	if (!offered)
		return x.fail("the X server offers no XKB to typra (an untrusted cookie, as ssh -X "
			      "gives, hides it)",
			"connect with a trusted cookie (ssh -Y)");

	// Round trip 3: use XKB, set the core keyboard (its master and every
	// keyboard attached to it), read it back.
	const xcb_xkb_use_extension_cookie_t use = xcb_xkb_use_extension(c, xkbmajor, xkbminor);
	const auto delay = static_cast<uint16_t>(want.delay);
	const auto interval = static_cast<uint16_t>(want.period > 0 ? want.period : 1);
	const uint8_t perkey[32] = {};  // sent always, applied only when asked for
	xcb_xkb_set_controls(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		XCB_XKB_BOOL_CTRL_REPEAT_KEYS, XCB_XKB_BOOL_CTRL_REPEAT_KEYS,
		XCB_XKB_BOOL_CTRL_REPEAT_KEYS | XCB_XKB_CONTROL_CONTROLS_ENABLED, delay, interval,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, perkey);
	const xcb_xkb_get_controls_cookie_t get = xcb_xkb_get_controls(c, XCB_XKB_ID_USE_CORE_KBD);
	if (xcb_flush(c) <= 0)
		return x.fail("the X server closed the connection during the request",
			"see whether it still runs");
	w = await(c, use.sequence, x, &reply, &error);
	if (w == waited::reply) {
		const bool supported =
			reply && static_cast<xcb_xkb_use_extension_reply_t*>(reply)->supported;
		free(reply);
		free(error);
		if (!supported)
			return x.fail(
				"the X server's XKB is older than 1.0", "update the X server");
		w = await(c, get.sequence, x, &reply, &error);
	}
	if (w == waited::late)
		return x.slow();
	if (w == waited::broken)
		return x.fail("the X server closed the connection during the request",
			"see whether it still runs");
	// SetControls has no reply: its error, if any, came as an event before
	// the read-back.
	int code = error ? error->error_code : 0;
	while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c)) {
		if (e->response_type == 0 && code == 0)
			code = reinterpret_cast<xcb_generic_error_t*>(e)->error_code;
		free(e);
	}
	bool held = false;
	if (reply && code == 0) {
		const auto* r = static_cast<xcb_xkb_get_controls_reply_t*>(reply);
		const xkbrepeat now = {r->repeatDelay, r->repeatInterval,
			(r->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS) != 0};
		held = checkheld(want, now, x.detail, x.size);
	} else {
		text out(x.detail, x.size);
		out.add("the X server rejected the setting with X error ");
		out.number(static_cast<unsigned>(code));
		out.add(" (DISPLAY=");
		out.add(x.name);
		out.add("); see its log");
	}
	free(reply);
	free(error);
	return held;
}

void refused(const char* reason, const char* display, char* detail, size_t size)
{
	text out(detail, size);
	out.add("the X server refused the connection (authorization): ");
	out.add(reason);
	out.add(" (DISPLAY=");
	out.add(display);
	out.add("); check XAUTHORITY and its cookie for this display");
}

bool present(const session& s)
{
	return s.display && !s.waylanddisplay;
}

bool apply(const session& s, const setting& want, char* detail, size_t size)
{
	// libxcb writes with writev: a server gone mid-request must not kill typra.
	static_cast<void>(signal(SIGPIPE, SIG_IGN));
	xdisplay d{};
	exchange x = {d, s.display, nowms() + budgetms, detail, size};
	if (!parsedisplay(s.display, d))
		return x.fail("DISPLAY names no X display", "set it as host:number, e.g. :0");

	// Round trip 1: connect, within the budget.
	char where[96];
	bool loopback = false;
	const int fd = connectserver(x, loopback, where, sizeof where);
	if (fd == -EAFNOSUPPORT)
		return x.fail("typra looks up no host names",
			"give the server's address in DISPLAY, e.g. 192.0.2.1:0");
	if (fd == -ETIMEDOUT)
		return x.slow();
	if (fd < 0) {
		text out(detail, size);
		out.add("no X server at DISPLAY=");
		out.add(s.display);
		out.add(" (");
		out.add(where);
		out.add(": ");
		out.add(strerror(-fd));
		out.add("); start one or fix DISPLAY");
		return false;
	}
	Xauth* auth = cookie(fd, d, loopback);
	char reason[256];
	xcb_connection_t* c = setup(fd, auth, x, reason, sizeof reason);
	if (auth)
		XauDisposeAuth(auth);
	bool held = false;
	if (!xcb_connection_has_error(c))
		held = talk(c, want, x);
	else if (expired)
		x.slow();
	else if (reason[0])
		refused(reason, s.display, detail, size);
	else
		x.fail("the X server closed the connection during setup",
			"see whether it still runs");
	xcb_disconnect(c);
	return held;
}

}  // namespace

const target x11target = {"X11", kind::desktop, present, apply};

}  // namespace typra
