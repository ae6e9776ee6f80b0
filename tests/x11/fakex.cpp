// A broken X server on a local display of its own: it takes connections on
// Linux's abstract socket @/tmp/.X11-unix/XN, prints N, and then, for each
// client in turn, as MODE says:
//   silent  accepts and never answers
//   refuse  reads the setup request and closes
//   stall   completes the setup, then never answers
//   die     completes the setup, answers typra's two XKB queries (present) and
//           stops reading: typra's next requests meet a broken pipe (EPIPE,
//           SIGPIPE), while its own reading end stays open a while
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
constexpr uint8_t queryextension = 98;
constexpr uint8_t xkbopcode = 140;

bool readall(int fd, void* buf, size_t n)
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

void put16(uint8_t* p, unsigned v)
{
	std::memcpy(p, &v, 2);  // little-endian host and client ('l')
}

bool setup(int fd)
{
	uint8_t request[12];
	if (!readall(fd, request, sizeof request))
		return false;
	uint16_t namelen = 0;
	uint16_t datalen = 0;
	std::memcpy(&namelen, request + 6, 2);
	std::memcpy(&datalen, request + 8, 2);
	char skip[1024];
	const size_t rest = ((namelen + 3U) & ~3U) + ((datalen + 3U) & ~3U);
	return rest <= sizeof skip && readall(fd, skip, rest);
}

// A successful setup with no screens: 8 bytes, then 32 of fixed data.
bool accept(int fd)
{
	uint8_t reply[40] = {1};
	put16(reply + 2, 11);       // protocol 11.0
	put16(reply + 6, 8);        // 32 bytes follow
	put16(reply + 26, 0xFFFF);  // maximum request length
	reply[34] = 8;              // min keycode
	reply[35] = 255;            // max keycode
	return write(fd, reply, sizeof reply) == sizeof reply;
}

// Answers QueryExtension requests (present, XKB's opcode), count of them.
// With deaf, it stops reading before the last answer, so whatever the client
// sends on that answer meets a broken pipe, however the two are scheduled.
void answerqueries(int fd, unsigned count, bool deaf)
{
	unsigned sequence = 0;
	while (sequence < count) {
		uint8_t header[4];
		if (!readall(fd, header, sizeof header))
			return;
		uint16_t words = 0;
		std::memcpy(&words, header + 2, 2);
		char body[1024];
		if (words < 1 || words * 4U - 4 > sizeof body || !readall(fd, body, words * 4U - 4))
			return;
		++sequence;
		if (header[0] != queryextension)
			return;
		uint8_t reply[32] = {1};
		put16(reply + 2, sequence);
		reply[8] = 1;
		reply[9] = xkbopcode;
		if (deaf && sequence == count)
			shutdown(fd, SHUT_RD);
		if (write(fd, reply, sizeof reply) != sizeof reply)
			return;
	}
}

void holduntilclosed(int fd)
{
	pollfd p = {fd, POLLIN, 0};
	char buf[256];
	while (poll(&p, 1, -1) > 0 && read(fd, buf, sizeof buf) > 0) {
	}
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	const char* mode = argv[1];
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
		if (std::strcmp(mode, "refuse") == 0) {
			setup(fd);
		} else if (std::strcmp(mode, "stall") == 0) {
			if (setup(fd) && accept(fd))
				holduntilclosed(fd);
		} else if (std::strcmp(mode, "die") == 0) {
			if (setup(fd) && accept(fd)) {
				answerqueries(fd, 2, true);
				sleep(3);
			}
		} else {
			holduntilclosed(fd);
		}
		close(fd);
	}
}
