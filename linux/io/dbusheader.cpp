#include "linux/io/dbusheader.h"

#include <stddef.h>
#include <stdint.h>

#include "linux/io/dbuswire.h"

namespace typra {

namespace {

// Header field codes, as the D-Bus wire protocol numbers them.
constexpr uint8_t field_path = 1;
constexpr uint8_t field_interface = 2;
constexpr uint8_t field_member = 3;
constexpr uint8_t field_error_name = 4;
constexpr uint8_t field_reply_serial = 5;
constexpr uint8_t field_destination = 6;
constexpr uint8_t field_signature = 8;
constexpr uint8_t no_reply_expected = 1;  // header flag
constexpr uint8_t protocol_version = 1;
constexpr size_t fixed_header = 16;

// A field: its code, then a variant of one complete type, whose signature
// is that one letter.
void field(dbus_writer& w, uint8_t code, char type, const char* value)
{
	if (!value)
		return;
	w.align(8);
	const uint8_t head[4] = {code, 1, static_cast<uint8_t>(type), 0};
	w.bytes(head, sizeof head);
	if (type == 'g')
		w.signature(value);
	else
		w.string(value);
}

size_t align8(size_t n)
{
	return (n + 7) & ~static_cast<size_t>(7);
}

// One header field; the ones typra reads go into h.
bool header_field(dbus_reader& r, dbus_header& h)
{
	uint8_t head[4];  // as field() writes it
	if (!r.bytes(head, sizeof head) || head[1] != 1 || head[3] != 0)
		return false;
	const uint8_t code = head[0];
	switch (head[2]) {
	case 'u': {
		uint32_t v = 0;
		if (!r.u32(v))
			return false;
		if (code == field_reply_serial)
			h.reply_serial = v;
		return true;
	}
	case 's':
	case 'o':
		return r.string(
			code == field_error_name ? h.error_name : nullptr, sizeof h.error_name);
	case 'g':
		return r.signature(
			code == field_signature ? h.signature : nullptr, sizeof h.signature);
	default:
		return false;
	}
}

}  // namespace

size_t dbus_message(const dbus_call& c, uint32_t serial, uint8_t* out, size_t size)
{
	dbus_writer w(out, size);
	w.byte('l');
	w.byte(c.type);
	w.byte(c.type == dbus_signal ? no_reply_expected : 0);
	w.byte(protocol_version);
	w.u32(static_cast<uint32_t>(c.body_size));
	w.u32(serial);
	const dbus_writer::array fields = w.begin(8);
	// The order GDBus uses.
	field(w, field_path, 'o', c.path);
	field(w, field_interface, 's', c.interface);
	field(w, field_destination, 's', c.destination);
	field(w, field_signature, 'g', c.signature);
	field(w, field_member, 's', c.member);
	w.end(fields);
	w.align(8);
	w.bytes(c.body, c.body_size);
	return w.ok() ? w.used() : 0;
}

parsed parse_header(const uint8_t* p, size_t n, dbus_header& h)
{
	h = dbus_header{};
	if (n < fixed_header)
		return parsed::partial;
	if (p[0] != 'l' && p[0] != 'B')
		return parsed::bad;
	dbus_reader r(p, n, p[0] == 'l');
	uint32_t body_len = 0;
	uint32_t fields_len = 0;
	r.seek(4);
	static_cast<void>(r.u32(body_len));
	r.seek(12);
	static_cast<void>(r.u32(fields_len));
	h.type = p[1];
	h.body_start = align8(fixed_header + fields_len);
	h.total = h.body_start + body_len;
	if (fields_len > (1u << 26) || body_len > (1u << 27))
		return parsed::bad;
	if (n < h.total)
		return parsed::partial;
	const size_t fields_end = fixed_header + fields_len;
	while (r.align(8) && r.at() < fields_end)
		if (!header_field(r, h))
			return parsed::bad;
	return parsed::complete;
}

}  // namespace typra
