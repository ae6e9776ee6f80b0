// sway's replies on arbitrary bytes. i3_parse: it reads only the reply,
// writes only inside the error buffer (of any size, 0 too), counts no more
// failures than commands, and what it finds doesn't depend on the buffer:
// a small one holds the start of what a big one holds. i3_header: the magic
// and the two numbers as they are. sway_apply, its reply served by a fake
// socket: a NUL-terminated detail within its size, success only for two
// commands that all succeeded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kbdservice/setting.h"
#include "linux/targets/sway/i3ipc.h"
#include "linux/targets/sway/sway.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

// Answers with the fuzz input, as the real socket hands a reply over.
class fake_sway final : public typra::sway_io {
public:
	fake_sway(const char* reply, size_t len, uint32_t type)
	    : reply_(reply), len_(len), type_(type)
	{}
	int exchange(const char* /*path*/, const char* /*request*/, size_t /*n*/, char* reply,
		size_t size, size_t& len, uint32_t& type) override
	{
		if (len_ >= size)
			return EMSGSIZE;
		std::memcpy(reply, reply_, len_);
		reply[len_] = '\0';
		len = len_;
		type = type_;
		return 0;
	}

private:
	const char* reply_;
	size_t len_;
	uint32_t type_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
		return 0;
	// The error buffer's size, which reply type the fake gives, then the reply.
	const size_t error_size = data[0] % 64;
	const uint32_t type = data[1] & 1 ? 7 : typra::i3_run_command;
	const size_t n = size - 2;
	std::unique_ptr<char[]> json(new char[n]);
	std::memcpy(json.get(), data + 2, n);

	std::unique_ptr<char[]> error(new char[error_size]);
	const typra::i3_reply r = typra::i3_parse(json.get(), n, error.get(), error_size);
	char big[512];
	const typra::i3_reply all = typra::i3_parse(json.get(), n, big, sizeof big);
	check(r.commands == all.commands && r.failed == all.failed);
	check(r.commands >= -1 && r.failed >= 0);
	check(r.commands >= 0 ? r.failed <= r.commands : r.failed == 0);
	const size_t big_size = strnlen(big, sizeof big);
	check(big_size < sizeof big);
	if (all.commands >= 0 && all.failed == 0)
		check(big[0] == '\0');
	if (error_size > 0) {
		const size_t len = strnlen(error.get(), error_size);
		check(len < error_size);
		if (all.commands >= 0)
			check(std::string(error.get(), len) ==
				std::string(big, big_size).substr(0, error_size - 1));
	}

	if (n >= typra::i3_header_size) {
		std::unique_ptr<char[]> header(new char[typra::i3_header_size]);
		std::memcpy(header.get(), json.get(), typra::i3_header_size);
		uint32_t len = 0;
		uint32_t kind = 0;
		const bool magic = typra::i3_header(header.get(), len, kind);
		check(magic == (std::memcmp(header.get(), "i3-ipc", 6) == 0));
		if (magic) {
			uint32_t want = 0;
			std::memcpy(&want, header.get() + 6, 4);
			check(len == want);
			std::memcpy(&want, header.get() + 10, 4);
			check(kind == want);
		}
	}

	fake_sway io(json.get(), n, type);
	char detail[200];
	std::memset(detail, 'x', sizeof detail);
	const bool ok =
		typra::sway_apply(io, "/run/sway", typra::decode(0x0100), detail, sizeof detail);
	check(strnlen(detail, sizeof detail) < sizeof detail);
	if (ok)
		check(type == typra::i3_run_command && all.commands == 2 && all.failed == 0);
	return 0;
}
