// The X server's bytes as typra reads them: a setup reply, then replies,
// errors and events. Each parser on a buffer of exactly the bytes it is
// given (so the sanitizer sees any read beyond), against what it must keep.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "linux/targets/x11/xprotocol.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

unsigned get16(const uint8_t* p)
{
	uint16_t v = 0;
	std::memcpy(&v, p, 2);
	return v;
}

constexpr size_t limit = 1024;

void packet(const uint8_t* data, size_t n)
{
	const std::vector<uint8_t> p(data, data + n);
	bool flag = false;
	uint8_t opcode = 0;
	if (typra::parse_query_reply(p.data(), n, flag, opcode))
		check(n == 32 && p[0] == typra::x_reply && flag == (p[8] != 0) && opcode == p[9]);
	if (typra::parse_use_reply(p.data(), n, flag))
		check(n == 32 && p[0] == typra::x_reply && flag == (p[1] != 0));
	typra::xkb_repeat r{};
	if (typra::parse_controls(p.data(), n, r))
		check(n == typra::controls_reply_bytes && r.delay == get16(p.data() + 20) &&
			r.interval == get16(p.data() + 22));
	check(typra::sequence_of(p.data()) == get16(p.data() + 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 8)
		return 0;
	const size_t whole = 8 + typra::setup_follows(data);
	typra::setup_reply r{};
	if (size < whole && size < typra::setup_kept) {
		// Only a whole reply, or its first setup_kept bytes, is one.
		const std::vector<uint8_t> part(data, data + size);
		check(!typra::parse_setup(part.data(), size, r));
		return 0;
	}
	const size_t n = size < whole ? size : whole;
	const std::vector<uint8_t> setup(data, data + n);
	if (typra::parse_setup(setup.data(), n, r)) {
		check(r.status <= typra::setup_authenticate &&
			typra::setup_plausible(setup.data()));
		check(r.text >= setup.data() && r.text_len <= n &&
			r.text + r.text_len <= setup.data() + n);
	}
	// The packets after what typra skips.
	if (size < whole)
		return 0;
	const uint8_t* p = data + whole;
	size_t left = size - whole;
	while (left >= typra::packet_bytes) {
		const size_t len = typra::packet_size(p, limit);
		if (len == 0)
			break;
		check(len >= typra::packet_bytes && len <= limit && len % 4 == 0);
		if (len > left)
			break;
		packet(p, len);
		p += len;
		left -= len;
	}
	return 0;
}
