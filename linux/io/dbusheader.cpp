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

// Each value below is read from p + at, within end; each returns where the
// next begins, 0 when the value doesn't fit or has a NUL in its place. A
// text goes into out when it isn't null.
size_t signature_value(const uint8_t* p, size_t at, size_t end, char* out, size_t size)
{
	if (at >= end)
		return 0;
	const size_t n = p[at];
	if (end - at < n + 2 || p[at + 1 + n] != 0 || (out && !wire_text(p + at + 1, n, out, size)))
		return 0;
	return at + n + 2;
}

size_t u32_value(const uint8_t* p, size_t at, size_t end, bool little, uint32_t& v)
{
	at = (at + 3) & ~static_cast<size_t>(3);
	if (at > end || end - at < 4)
		return 0;
	v = wire_u32(p + at, little);
	return at + 4;
}

size_t string_value(const uint8_t* p, size_t at, size_t end, bool little, char* out, size_t size)
{
	uint32_t n = 0;
	at = u32_value(p, at, end, little, n);
	if (at == 0 || end - at < static_cast<size_t>(n) + 1 || p[at + n] != 0 ||
		(out && !wire_text(p + at, n, out, size)))
		return 0;
	return at + n + 1;
}

// The field at p + at: its code, a variant's one-letter signature and the
// value; the ones typra reads go into h.
size_t header_field(const uint8_t* p, size_t at, size_t end, bool little, dbus_header& h)
{
	if (end - at < 4 || p[at + 1] != 1 || p[at + 3] != 0)
		return 0;
	const uint8_t code = p[at];
	const uint8_t type = p[at + 2];
	at += 4;
	switch (type) {
	case 'u': {
		uint32_t v = 0;
		at = u32_value(p, at, end, little, v);
		if (at != 0 && code == field_reply_serial)
			h.reply_serial = v;
		return at;
	}
	case 's':
	case 'o':
		return string_value(p, at, end, little,
			code == field_error_name ? h.error_name : nullptr, sizeof h.error_name);
	case 'g':
		return signature_value(p, at, end, code == field_signature ? h.signature : nullptr,
			sizeof h.signature);
	default:
		return 0;
	}
}

// The header fields in [at, end) of p, each 8-aligned.
bool header_fields(const uint8_t* p, size_t at, size_t end, bool little, dbus_header& h)
{
	for (at = align8(at); at < end; at = align8(at)) {
		at = header_field(p, at, end, little, h);
		if (at == 0)
			return false;
	}
	return true;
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
	// The texts are read only as far as their NUL.
	h.type = 0;
	h.reply_serial = 0;
	h.error_name[0] = '\0';
	h.signature[0] = '\0';
	h.body_start = 0;
	h.total = 0;
	if (n < fixed_header)
		return parsed::partial;
	if (p[0] != 'l' && p[0] != 'B')
		return parsed::bad;
	const bool little = p[0] == 'l';
	const uint32_t body_len = wire_u32(p + 4, little);
	const uint32_t fields_len = wire_u32(p + 12, little);
	h.type = p[1];
	h.body_start = align8(fixed_header + fields_len);
	h.total = h.body_start + body_len;
	if (fields_len > (1u << 26) || body_len > (1u << 27))
		return parsed::bad;
	if (n < h.total)
		return parsed::partial;
	return header_fields(p, fixed_header, fixed_header + fields_len, little, h)
		       ? parsed::complete
		       : parsed::bad;
}

}  // namespace typra
