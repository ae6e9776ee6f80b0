// A broken X server on a local display of its own: it takes connections on
// Linux's abstract socket @/tmp/.X11-unix/XN, prints N, and then serves each
// client in turn as MODE says (the table below): how it answers the setup,
// typra's two QueryExtension requests and its XKB requests.
// Usage: fakex MODE   (runs until killed)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// X11 protocol numbers (X Window System Protocol; XKB's opcode is the server's choice).
constexpr uint8_t query_extension = 98;
constexpr uint8_t xkb_opcode = 140;
constexpr uint8_t xkb_get_controls = 6;  // XKB Protocol

enum class setup : uint8_t {
	silent,   // accepts and never answers
	refuse,   // reads the setup request and closes
	garbage,  // answers it with bytes that are no setup reply
	success,  // a successful setup with no screens
};
enum class queries : uint8_t {
	silent,    // never answers
	xkb,       // XKEYBOARD present, nothing else
	xwayland,  // XKEYBOARD and XWAYLAND present
	garbage,   // a reply longer than any QueryExtension's
	events,    // events without end, never the reply
};
enum class controls : uint8_t {
	silent,  // reads the XKB requests, never answers
	deaf,    // stops reading before them: typra's write meets a broken pipe
	kept,    // answers GetControls with 660 ms / 40 ms, whatever was asked
	cut,     // closes in the middle of GetControls' reply
};

struct mode {
	const char* name;
	unsigned max_request;  // in 4-byte units
	setup how;
	queries asked;
	controls xkb;
};

constexpr mode modes[] = {
	{"silent", 0xFFFF, setup::silent, queries::silent, controls::silent},
	{"refuse", 0xFFFF, setup::refuse, queries::silent, controls::silent},
	{"garbage", 0xFFFF, setup::garbage, queries::silent, controls::silent},
	{"stall", 0xFFFF, setup::success, queries::silent, controls::silent},
	{"tiny", 4, setup::success, queries::xkb, controls::kept},
	{"small", 24, setup::success, queries::xkb, controls::kept},
	{"noise", 0xFFFF, setup::success, queries::garbage, controls::silent},
	{"events", 0xFFFF, setup::success, queries::events, controls::silent},
	{"xwayland", 0xFFFF, setup::success, queries::xwayland, controls::kept},
	{"mute", 0xFFFF, setup::success, queries::xkb, controls::silent},
	{"die", 0xFFFF, setup::success, queries::xkb, controls::deaf},
	{"kept", 0xFFFF, setup::success, queries::xkb, controls::kept},
	{"cut", 0xFFFF, setup::success, queries::xkb, controls::cut},
};

bool read_all(int fd, void* buf, size_t n)
{
	auto* p = static_cast<char*>(buf);
	while (n > 0) {
		const ssize_t got = read(fd, p, n);
		if (got <= 0)
			return false;
		p += got;
		n -= static_cast<size_t>(got);
	}
	return true;
}

bool write_all(int fd, const void* buf, size_t n)
{
	return send(fd, buf, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}

// Little-endian host and client ('l').
void put16(uint8_t* p, unsigned v)
{
	std::memcpy(p, &v, 2);
}

void put32(uint8_t* p, uint32_t v)
{
	std::memcpy(p, &v, 4);
}

bool read_setup(int fd)
{
	uint8_t request[12];
	if (!read_all(fd, request, sizeof request))
		return false;
	uint16_t name_len = 0;
	uint16_t data_len = 0;
	std::memcpy(&name_len, request + 6, 2);
	std::memcpy(&data_len, request + 8, 2);
	char skip[1024];
	const size_t rest = ((name_len + 3U) & ~3U) + ((data_len + 3U) & ~3U);
	return rest <= sizeof skip && read_all(fd, skip, rest);
}

// 8 bytes, then 32 of fixed data.
bool answer_setup(int fd, const mode& m)
{
	uint8_t reply[40] = {1};
	if (m.how == setup::garbage) {
		std::memset(reply, 0x5A, sizeof reply);
		return write_all(fd, reply, sizeof reply);
	}
	put16(reply + 2, 11);  // protocol 11.0
	put16(reply + 6, 8);   // 32 bytes follow
	put16(reply + 26, m.max_request);
	reply[34] = 8;    // min keycode
	reply[35] = 255;  // max keycode
	return write_all(fd, reply, sizeof reply);
}

// One request: its first 4 bytes into head, its name (QueryExtension's)
// into name.
bool read_request(int fd, uint8_t* head, char* name, size_t size)
{
	if (!read_all(fd, head, 4))
		return false;
	uint16_t words = 0;
	std::memcpy(&words, head + 2, 2);
	uint8_t body[1024] = {};
	if (words < 1 || words * 4U - 4 > sizeof body || !read_all(fd, body, words * 4U - 4))
		return false;
	uint16_t name_len = 0;
	std::memcpy(&name_len, body, 2);
	name[0] = '\0';
	if (head[0] == query_extension && name_len < size && name_len + 4U <= words * 4U - 4) {
		std::memcpy(name, body + 4, name_len);
		name[name_len] = '\0';
	}
	return true;
}

void hold_until_closed(int fd)
{
	pollfd p = {fd, POLLIN, 0};
	char buf[256];
	while (poll(&p, 1, -1) > 0 && read(fd, buf, sizeof buf) > 0) {
	}
}

bool answer_queries(int fd, const mode& m)
{
	for (unsigned sequence = 1; sequence <= 2; ++sequence) {
		uint8_t head[4];
		char name[64];
		if (!read_request(fd, head, name, sizeof name))
			return false;
		uint8_t reply[32] = {1};
		put16(reply + 2, sequence);
		if (m.asked == queries::events) {
			uint8_t event[32] = {12};  // Expose
			while (write_all(fd, event, sizeof event)) {
			}
			return false;
		}
		if (m.asked == queries::garbage)
			put32(reply + 4, 1U << 20);
		const bool xkb = std::strcmp(name, "XKEYBOARD") == 0;
		reply[8] =
			xkb || (m.asked == queries::xwayland && std::strcmp(name, "XWAYLAND") == 0);
		reply[9] = xkb ? xkb_opcode : 0;
		// Deaf before the last answer, so whatever typra sends on it meets
		// a broken pipe, however the two are scheduled.
		if (m.xkb == controls::deaf && sequence == 2)
			shutdown(fd, SHUT_RD);
		if (!write_all(fd, reply, sizeof reply))
			return false;
	}
	return true;
}

// UseExtension, SetControls, GetControls: sequence numbers 3 to 5.
void answer_xkb(int fd, const mode& m)
{
	if (m.xkb == controls::deaf) {
		sleep(3);
		return;
	}
	for (unsigned sequence = 3; sequence <= 5; ++sequence) {
		uint8_t head[4];
		char name[8];
		if (!read_request(fd, head, name, sizeof name))
			return;
		if (m.xkb == controls::silent || head[0] != xkb_opcode)
			continue;
		if (sequence == 3) {
			uint8_t reply[32] = {1, 1};  // supported
			put16(reply + 2, sequence);
			put16(reply + 8, 1);
			write_all(fd, reply, sizeof reply);
		} else if (head[1] == xkb_get_controls) {
			uint8_t reply[92] = {1};
			put16(reply + 2, sequence);
			put32(reply + 4, 15);
			put16(reply + 20, 660);
			put16(reply + 22, 40);
			put32(reply + 56, 1);  // RepeatKeys
			write_all(fd, reply, m.xkb == controls::cut ? 50 : sizeof reply);
			return;
		}
	}
	hold_until_closed(fd);
}

void serve(int fd, const mode& m)
{
	if (m.how == setup::silent) {
		hold_until_closed(fd);
		return;
	}
	if (!read_setup(fd) || m.how == setup::refuse)
		return;
	if (!answer_setup(fd, m) || m.how == setup::garbage) {
		hold_until_closed(fd);
		return;
	}
	if (m.asked == queries::silent || m.asked == queries::garbage) {
		if (m.asked == queries::garbage)
			answer_queries(fd, m);
		hold_until_closed(fd);
		return;
	}
	if (answer_queries(fd, m))
		answer_xkb(fd, m);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	const mode* m = nullptr;
	for (const mode& each : modes)
		if (std::strcmp(argv[1], each.name) == 0)
			m = &each;
	if (!m)
		return 2;
	const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (s < 0)
		return 1;
	int number = 0;
	for (number = 4000; number < 5000; ++number) {
		sockaddr_un addr{};
		addr.sun_family = AF_UNIX;
		const int n = std::snprintf(
			addr.sun_path + 1, sizeof addr.sun_path - 1, "/tmp/.X11-unix/X%d", number);
		const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
		if (bind(s, reinterpret_cast<const sockaddr*>(&addr), len) == 0)
			break;
	}
	if (number == 5000 || listen(s, 8) != 0)
		return 1;
	std::printf("%d\n", number);
	std::fflush(stdout);
	for (;;) {
		const int fd = ::accept(s, nullptr, nullptr);
		if (fd < 0)
			return 1;
		serve(fd, *m);
		close(fd);
	}
}
