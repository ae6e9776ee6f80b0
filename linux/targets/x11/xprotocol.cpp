#include "linux/targets/x11/xprotocol.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

// The byte-order byte: 'l' least significant byte first, 'B' most.
constexpr uint8_t native_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 'l' : 'B';
constexpr size_t setup_head = 8;
// Where the success reply's fixed part puts what typra reads, and where the
// vendor string starts.
constexpr size_t vendor_length = 24;
constexpr size_t max_request_length = 26;
constexpr size_t vendor_start = 40;

size_t padded(size_t n)
{
	return (n + 3) & ~static_cast<size_t>(3);
}

void put8(uint8_t* p, size_t at, unsigned v)
{
	p[at] = static_cast<uint8_t>(v);
}

void put16(uint8_t* p, size_t at, unsigned v)
{
	const auto w = static_cast<uint16_t>(v);
	memcpy(p + at, &w, sizeof w);
}

void put32(uint8_t* p, size_t at, uint32_t v)
{
	memcpy(p + at, &v, sizeof v);
}

uint16_t get16(const uint8_t* p, size_t at)
{
	uint16_t v = 0;
	memcpy(&v, p + at, sizeof v);
	return v;
}

uint32_t get32(const uint8_t* p, size_t at)
{
	uint32_t v = 0;
	memcpy(&v, p + at, sizeof v);
	return v;
}

// A request's header, the rest zeroed; its length counts 4-byte units.
void request(uint8_t* out, size_t bytes, unsigned opcode, unsigned minor)
{
	memset(out, 0, bytes);
	put8(out, 0, opcode);
	put8(out, 1, minor);
	put16(out, 2, static_cast<unsigned>(bytes / 4));
}

// A reply of exactly n bytes: type, and a length field that says so.
bool is_reply(const uint8_t* p, size_t n, size_t want)
{
	return n == want && p[0] == x_reply && get32(p, 4) == (want - packet_bytes) / 4;
}

}  // namespace

size_t setup_request(const char* name, size_t name_len, const uint8_t* data, size_t data_len,
	uint8_t* out, size_t size)
{
	const size_t total = setup_head + 4 + padded(name_len) + padded(data_len);
	if (name_len > 0xFFFF || data_len > 0xFFFF || total > size)
		return 0;
	memset(out, 0, total);
	put8(out, 0, native_order);
	put16(out, 2, x_major_version);
	put16(out, 4, 0);
	put16(out, 6, static_cast<unsigned>(name_len));
	put16(out, 8, static_cast<unsigned>(data_len));
	if (name_len)
		memcpy(out + 12, name, name_len);
	if (data_len)
		memcpy(out + 12 + padded(name_len), data, data_len);
	return total;
}

bool setup_plausible(const uint8_t* head)
{
	return head[0] <= setup_authenticate &&
	       (head[0] == setup_authenticate || get16(head, 2) == x_major_version);
}

size_t setup_follows(const uint8_t* head)
{
	return static_cast<size_t>(get16(head, 6)) * 4;
}

bool parse_setup(const uint8_t* p, size_t n, setup_reply& r)
{
	r = setup_reply{};
	if (n < setup_head)
		return false;
	const size_t whole = setup_head + setup_follows(p);
	// Short of the whole reply, at least setup_kept of it.
	if (n > whole || (n < whole && n < setup_kept))
		return false;
	if (!setup_plausible(p))
		return false;
	r.status = p[0];
	r.major = get16(p, 2);
	size_t start = setup_head;
	switch (r.status) {
	case setup_failed:
		// Byte 1 is the reason's length.
		r.text_len = p[1];
		break;
	case setup_authenticate:
		r.text_len = whole - setup_head;
		break;
	case setup_success:
		if (whole < vendor_start)
			return false;
		r.max_request = get16(p, max_request_length);
		start = vendor_start;
		r.text_len = get16(p, vendor_length);
		break;
	default:
		return false;
	}
	if (r.text_len > whole - start)
		return false;
	r.text = p + start;
	// Cut where what was read ends.
	r.text_len = r.text_len < n - start ? r.text_len : n - start;
	return true;
}

size_t query_extension(const char* name, uint8_t* out, size_t size)
{
	const size_t name_len = strlen(name);
	const size_t total = 8 + padded(name_len);
	if (total > size || total / 4 > 0xFFFF)
		return 0;
	request(out, total, query_extension_opcode, 0);
	put16(out, 4, static_cast<unsigned>(name_len));
	// X11 strings carry their length: no NUL, only padding.
	for (size_t i = 0; i < name_len; ++i)
		out[8 + i] = static_cast<uint8_t>(name[i]);
	return total;
}

size_t packet_size(const uint8_t* head, size_t limit)
{
	size_t n = packet_bytes;
	if (limit < packet_bytes)
		return 0;
	if (head[0] == x_reply || (head[0] & 0x7F) == generic_event) {
		const uint32_t units = get32(head, 4);
		if (units > (limit - packet_bytes) / 4)
			return 0;
		n += static_cast<size_t>(units) * 4;
	}
	return n <= limit ? n : 0;
}

uint16_t sequence_of(const uint8_t* p)
{
	return get16(p, 2);
}

bool parse_query_reply(const uint8_t* p, size_t n, bool& present, uint8_t& opcode)
{
	present = false;
	opcode = 0;
	if (!is_reply(p, n, packet_bytes))
		return false;
	present = p[8] != 0;
	opcode = p[9];
	return true;
}

void use_extension(uint8_t opcode, uint8_t* out)
{
	request(out, use_extension_bytes, opcode, xkb_use_extension);
	put16(out, 4, xkb_major_version);
	put16(out, 6, xkb_minor_version);
}

void set_controls(uint8_t opcode, uint16_t delay, uint16_t interval, uint8_t* out)
{
	// Everything else zero: changeControls asks only for the repeat timing
	// and the enabled controls, of which only RepeatKeys is affected; the
	// per-key repeat list is sent always, applied only when asked for.
	request(out, set_controls_bytes, opcode, xkb_set_controls);
	put16(out, 4, xkb_use_core_kbd);
	put32(out, 24, xkb_repeat_keys);                         // affectEnabledControls
	put32(out, 28, xkb_repeat_keys);                         // enabledControls
	put32(out, 32, xkb_repeat_keys | xkb_controls_enabled);  // changeControls
	put16(out, 36, delay);
	put16(out, 38, interval);
}

void get_controls(uint8_t opcode, uint8_t* out)
{
	request(out, get_controls_bytes, opcode, xkb_get_controls);
	put16(out, 4, xkb_use_core_kbd);
}

bool parse_use_reply(const uint8_t* p, size_t n, bool& supported)
{
	supported = false;
	if (!is_reply(p, n, packet_bytes))
		return false;
	supported = p[1] != 0;
	return true;
}

bool parse_controls(const uint8_t* p, size_t n, xkb_repeat& r)
{
	r = xkb_repeat{};
	if (!is_reply(p, n, controls_reply_bytes))
		return false;
	r.delay = get16(p, 20);
	r.interval = get16(p, 22);
	r.on = (get32(p, 56) & xkb_repeat_keys) != 0;
	return true;
}

}  // namespace typra
