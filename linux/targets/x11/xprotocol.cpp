#include "linux/targets/x11/xprotocol.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

// The byte-order byte: 'l' least significant byte first, 'B' most.
constexpr uint8_t nativeorder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 'l' : 'B';
constexpr size_t setuphead = 8;
// Where the success reply's fixed part puts what typra reads, and where the
// vendor string starts.
constexpr size_t vendorlength = 24;
constexpr size_t maxrequestlength = 26;
constexpr size_t vendorstart = 40;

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
bool isreply(const uint8_t* p, size_t n, size_t want)
{
	return n == want && p[0] == xreply && get32(p, 4) == (want - packetbytes) / 4;
}

}  // namespace

size_t setuprequest(const char* name, size_t namelen, const uint8_t* data, size_t datalen,
	uint8_t* out, size_t size)
{
	const size_t total = setuphead + 4 + padded(namelen) + padded(datalen);
	if (namelen > 0xFFFF || datalen > 0xFFFF || total > size)
		return 0;
	memset(out, 0, total);
	put8(out, 0, nativeorder);
	put16(out, 2, xmajorversion);
	put16(out, 4, 0);
	put16(out, 6, static_cast<unsigned>(namelen));
	put16(out, 8, static_cast<unsigned>(datalen));
	if (namelen)
		memcpy(out + 12, name, namelen);
	if (datalen)
		memcpy(out + 12 + padded(namelen), data, datalen);
	return total;
}

bool setupplausible(const uint8_t* head)
{
	return head[0] <= setupauthenticate &&
	       (head[0] == setupauthenticate || get16(head, 2) == xmajorversion);
}

size_t setupfollows(const uint8_t* head)
{
	return static_cast<size_t>(get16(head, 6)) * 4;
}

bool parsesetup(const uint8_t* p, size_t n, setupreply& r)
{
	r = setupreply{};
	if (n < setuphead || n != setuphead + setupfollows(p))
		return false;
	if (!setupplausible(p))
		return false;
	r.status = p[0];
	r.major = get16(p, 2);
	switch (r.status) {
	case setupfailed:
		// Byte 1 is the reason's length.
		r.text = p + setuphead;
		r.textlen = p[1];
		return r.textlen <= n - setuphead;
	case setupauthenticate:
		r.text = p + setuphead;
		r.textlen = n - setuphead;
		return true;
	case setupsuccess:
		if (n < vendorstart)
			return false;
		r.maxrequest = get16(p, maxrequestlength);
		r.text = p + vendorstart;
		r.textlen = get16(p, vendorlength);
		return r.textlen <= n - vendorstart;
	default:
		return false;
	}
}

size_t queryextension(const char* name, uint8_t* out, size_t size)
{
	const size_t namelen = strlen(name);
	const size_t total = 8 + padded(namelen);
	if (total > size || total / 4 > 0xFFFF)
		return 0;
	request(out, total, queryextensionopcode, 0);
	put16(out, 4, static_cast<unsigned>(namelen));
	// X11 strings carry their length: no NUL, only padding.
	for (size_t i = 0; i < namelen; ++i)
		out[8 + i] = static_cast<uint8_t>(name[i]);
	return total;
}

size_t packetsize(const uint8_t* head, size_t limit)
{
	size_t n = packetbytes;
	if (limit < packetbytes)
		return 0;
	if (head[0] == xreply || (head[0] & 0x7F) == genericevent) {
		const uint32_t units = get32(head, 4);
		if (units > (limit - packetbytes) / 4)
			return 0;
		n += static_cast<size_t>(units) * 4;
	}
	return n <= limit ? n : 0;
}

uint16_t sequenceof(const uint8_t* p)
{
	return get16(p, 2);
}

bool parsequeryreply(const uint8_t* p, size_t n, bool& present, uint8_t& opcode)
{
	present = false;
	opcode = 0;
	if (!isreply(p, n, packetbytes))
		return false;
	present = p[8] != 0;
	opcode = p[9];
	return true;
}

void useextension(uint8_t opcode, uint8_t* out)
{
	request(out, useextensionbytes, opcode, xkbuseextension);
	put16(out, 4, xkbmajorversion);
	put16(out, 6, xkbminorversion);
}

void setcontrols(uint8_t opcode, uint16_t delay, uint16_t interval, uint8_t* out)
{
	// Everything else zero: changeControls asks only for the repeat timing
	// and the enabled controls, of which only RepeatKeys is affected; the
	// per-key repeat list is sent always, applied only when asked for.
	request(out, setcontrolsbytes, opcode, xkbsetcontrols);
	put16(out, 4, xkbusecorekbd);
	put32(out, 24, xkbrepeatkeys);                       // affectEnabledControls
	put32(out, 28, xkbrepeatkeys);                       // enabledControls
	put32(out, 32, xkbrepeatkeys | xkbcontrolsenabled);  // changeControls
	put16(out, 36, delay);
	put16(out, 38, interval);
}

void getcontrols(uint8_t opcode, uint8_t* out)
{
	request(out, getcontrolsbytes, opcode, xkbgetcontrols);
	put16(out, 4, xkbusecorekbd);
}

bool parseusereply(const uint8_t* p, size_t n, bool& supported)
{
	supported = false;
	if (!isreply(p, n, packetbytes))
		return false;
	supported = p[1] != 0;
	return true;
}

bool parsecontrols(const uint8_t* p, size_t n, xkbrepeat& r)
{
	r = xkbrepeat{};
	if (!isreply(p, n, controlsreplybytes))
		return false;
	r.delay = get16(p, 20);
	r.interval = get16(p, 22);
	r.on = (get32(p, 56) & xkbrepeatkeys) != 0;
	return true;
}

}  // namespace typra
