// Test helper: sway's IPC socket as a hostile or unlucky one answers.
//   fake_sway PATH FILE    answers each request with FILE's bytes as one
//                         RUN_COMMAND reply, and GET_INPUTS with no inputs
//   fake_sway PATH silent  reads and never answers
//   fake_sway PATH close   reads and closes without answering
//   fake_sway PATH half    reads, sends half a header and closes
// Prints "ready" once listening; serves one connection after another until
// killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fakes/listener.h"

int main(int argc, char** argv)
{
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	if (argc != 3 || std::strlen(argv[1]) >= sizeof addr.sun_path) {
		std::fputs("usage: fake_sway PATH FILE|silent|close|half\n", stderr);
		return 2;
	}
	std::memcpy(addr.sun_path, argv[1], std::strlen(argv[1]) + 1);
	const std::string mode = argv[2];
	const bool silent = mode == "silent";
	const bool closes = mode == "close" || mode == "half";
	std::string payload;
	if (!silent && !closes) {
		std::ifstream in(argv[2], std::ios::binary);
		payload.assign(
			std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	// i3-ipc: the magic, the payload's length and the type, native order.
	std::string answer = "i3-ipc";
	const uint32_t length = static_cast<uint32_t>(payload.size());
	const uint32_t type = 0;  // RUN_COMMAND
	answer.append(reinterpret_cast<const char*>(&length), 4);
	answer.append(reinterpret_cast<const char*>(&type), 4);
	answer += payload;
	// GET_INPUTS (100): "[]", as a sway with no keyboard lists them.
	std::string inputs = "i3-ipc";
	const uint32_t two = 2;
	const uint32_t get_inputs = 100;
	inputs.append(reinterpret_cast<const char*>(&two), 4);
	inputs.append(reinterpret_cast<const char*>(&get_inputs), 4);
	inputs += "[]";
	return listen_and_serve(addr, sizeof addr, "fake_sway", [&](int c) {
		// The request: its header, then as many bytes as it says.
		char header[14];
		size_t got = 0;
		while (got < sizeof header) {
			const ssize_t k = recv(c, header + got, sizeof header - got, 0);
			if (k <= 0)
				break;
			got += static_cast<size_t>(k);
		}
		uint32_t want = 0;
		uint32_t asked = 0;
		std::memcpy(&want, header + 6, 4);
		std::memcpy(&asked, header + 10, 4);
		std::string request(want, '\0');
		size_t have = 0;
		while (got == sizeof header && have < want) {
			const ssize_t k = recv(c, &request[have], want - have, 0);
			if (k <= 0)
				break;
			have += static_cast<size_t>(k);
		}
		const std::string& reply = asked == get_inputs ? inputs : answer;
		if (mode == "half")
			static_cast<void>(send(c, reply.data(), 7, MSG_NOSIGNAL));
		if (closes)
			return;
		if (!silent)
			static_cast<void>(send(c, reply.data(), reply.size(), MSG_NOSIGNAL));
		// Until typra closes its end.
		char rest[64];
		while (recv(c, rest, sizeof rest, 0) > 0) {
		}
	});
}
