#include "linux/io/dbusheader.h"

#include <stddef.h>
#include <stdint.h>

#include "linux/io/dbuswire.h"

namespace typra {

namespace {

// Header field codes, as the D-Bus wire protocol numbers them.
constexpr uint8_t fieldpath = 1;
constexpr uint8_t fieldinterface = 2;
constexpr uint8_t fieldmember = 3;
constexpr uint8_t fielderrorname = 4;
constexpr uint8_t fieldreplyserial = 5;
constexpr uint8_t fielddestination = 6;
constexpr uint8_t fieldsignature = 8;
constexpr uint8_t noreplyexpected = 1;  // header flag
constexpr uint8_t protocolversion = 1;
constexpr size_t fixedheader = 16;

void field(dbuswriter& w, uint8_t code, const char* type, const char* value)
{
	if (!value)
		return;
	w.align(8);
	w.byte(code);
	w.signature(type);
	if (type[0] == 'g')
		w.signature(value);
	else
		w.string(value);
}

size_t align8(size_t n)
{
	return (n + 7) & ~static_cast<size_t>(7);
}

// One header field; the ones typra reads go into h.
bool headerfield(dbusreader& r, dbusheader& h)
{
	uint8_t code = 0;
	char type[4];
	if (!r.byte(code) || !r.signature(type, sizeof type))
		return false;
	switch (type[0]) {
	case 'u': {
		uint32_t v = 0;
		if (!r.u32(v))
			return false;
		if (code == fieldreplyserial)
			h.replyserial = v;
		return true;
	}
	case 's':
	case 'o':
		return r.string(code == fielderrorname ? h.errorname : nullptr, sizeof h.errorname);
	case 'g':
		return r.signature(
			code == fieldsignature ? h.signature : nullptr, sizeof h.signature);
	default:
		return false;
	}
}

}  // namespace

size_t dbusmessage(const dbuscall& c, uint32_t serial, uint8_t* out, size_t size)
{
	dbuswriter w(out, size);
	w.byte('l');
	w.byte(c.type);
	w.byte(c.type == dbussignal ? noreplyexpected : 0);
	w.byte(protocolversion);
	w.u32(static_cast<uint32_t>(c.bodysize));
	w.u32(serial);
	const dbuswriter::array fields = w.begin(8);
	// The order GDBus uses.
	field(w, fieldpath, "o", c.path);
	field(w, fieldinterface, "s", c.interface);
	field(w, fielddestination, "s", c.destination);
	field(w, fieldsignature, "g", c.signature);
	field(w, fieldmember, "s", c.member);
	w.end(fields);
	w.align(8);
	w.bytes(c.body, c.bodysize);
	return w.ok() ? w.used() : 0;
}

parsed parseheader(const uint8_t* p, size_t n, dbusheader& h)
{
	h = dbusheader{};
	if (n < fixedheader)
		return parsed::partial;
	if (p[0] != 'l' && p[0] != 'B')
		return parsed::bad;
	dbusreader r(p, n, p[0] == 'l');
	uint32_t bodylen = 0;
	uint32_t fieldslen = 0;
	r.seek(4);
	static_cast<void>(r.u32(bodylen));
	r.seek(12);
	static_cast<void>(r.u32(fieldslen));
	h.type = p[1];
	h.bodystart = align8(fixedheader + fieldslen);
	h.total = h.bodystart + bodylen;
	if (fieldslen > (1u << 26) || bodylen > (1u << 27))
		return parsed::bad;
	if (n < h.total)
		return parsed::partial;
	const size_t fieldsend = fixedheader + fieldslen;
	while (r.align(8) && r.at() < fieldsend)
		if (!headerfield(r, h))
			return parsed::bad;
	return parsed::complete;
}

}  // namespace typra
