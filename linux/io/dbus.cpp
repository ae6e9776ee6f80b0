#include "linux/io/dbus.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include "linux/io/dbusio.h"
#include "text/text.h"

namespace typra {

void dbuswriter::align(size_t n)
{
	while (used_ % n)
		byte(0);
}

void dbuswriter::byte(uint8_t b)
{
	if (used_ < size_)
		buf_[used_] = b;
	++used_;
}

void dbuswriter::put32(size_t at, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		if (at + i < size_)
			buf_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void dbuswriter::u32(uint32_t v)
{
	align(4);
	put32(used_, v);
	used_ += 4;
}

void dbuswriter::string(const char* s)
{
	const size_t n = strlen(s);
	u32(static_cast<uint32_t>(n));
	bytes(s, n + 1);
}

void dbuswriter::signature(const char* s)
{
	const size_t n = strlen(s);
	byte(static_cast<uint8_t>(n));
	bytes(s, n + 1);
}

void dbuswriter::bytes(const void* p, size_t n)
{
	const uint8_t* b = static_cast<const uint8_t*>(p);
	for (size_t i = 0; i < n; ++i)
		byte(b[i]);
}

dbuswriter::array dbuswriter::begin(size_t elementalign)
{
	u32(0);
	array a{used_ - 4, 0};
	align(elementalign);
	a.start = used_;
	return a;
}

void dbuswriter::end(const array& a)
{
	put32(a.lengthat, static_cast<uint32_t>(used_ - a.start));
}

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

bool dbusreader::align(size_t a)
{
	at_ = (at_ + a - 1) / a * a;
	return at_ <= n_;
}

bool dbusreader::u32(uint32_t& v)
{
	if (!align(4) || at_ + 4 > n_)
		return false;
	v = 0;
	for (int i = 0; i < 4; ++i)
		v |= static_cast<uint32_t>(p_[at_ + i]) << (little_ ? 8 * i : 8 * (3 - i));
	at_ += 4;
	return true;
}

bool dbusreader::byte(uint8_t& b)
{
	if (at_ >= n_)
		return false;
	b = p_[at_++];
	return true;
}

bool dbusreader::text(size_t n, char* out, size_t size)
{
	// The wire format allows no NUL inside a string: one there is not read
	// as a shorter string.
	if (at_ + n + 1 > n_ || p_[at_ + n] != 0 || memchr(p_ + at_, 0, n) != nullptr)
		return false;
	if (out && size) {
		const size_t k = n < size - 1 ? n : size - 1;
		memcpy(out, p_ + at_, k);
		out[k] = '\0';
	}
	at_ += n + 1;
	return true;
}

bool dbusreader::string(char* out, size_t size)
{
	uint32_t n = 0;
	return u32(n) && text(n, out, size);
}

bool dbusreader::signature(char* out, size_t size)
{
	uint8_t n = 0;
	return byte(n) && text(n, out, size);
}

namespace {

// What typra needs of a message it received.
struct header {
	uint8_t type;
	uint32_t replyserial;
	char errorname[96];
	char signature[16];
	size_t bodystart;
	size_t total;
};

// One header field; the ones typra reads go into h.
bool headerfield(dbusreader& r, header& h)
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

enum class parsed : uint8_t { complete, partial, bad };

parsed parse(const uint8_t* p, size_t n, header& h)
{
	h = header{};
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

constexpr size_t bufsize = 4096;

class conversation {
public:
	conversation(dbusio& t, busoutcome& out, long long deadline, int timeoutms)
	    : t_(t), out_(out), deadline_(deadline), timeoutms_(timeoutms)
	{}

	bool send(const uint8_t* p, size_t n)
	{
		while (n > 0) {
			const long k = t_.send(p, n, deadline_);
			if (k <= 0)
				return fail(k);
			p += k;
			n -= static_cast<size_t>(k);
		}
		return true;
	}

	// The authentication line the bus answered with, without its CR LF.
	bool line(char* text, size_t size)
	{
		for (;;) {
			for (size_t i = 0; i + 1 < used_; ++i) {
				if (buf_[i] == '\r' && buf_[i + 1] == '\n') {
					const size_t k = i < size - 1 ? i : size - 1;
					memcpy(text, buf_, k);
					text[k] = '\0';
					consume(i + 2);
					return true;
				}
			}
			if (!more())
				return false;
		}
	}

	// Reads messages until each of the serials first + i with wait[i] has
	// its reply, a method return's into[i] when i < kept; out_ says how it
	// ended.
	bool replies(uint32_t first, const bool* wait, size_t count, dbusreply* into, size_t kept)
	{
		size_t left = 0;
		for (size_t i = 0; i < count; ++i)
			left += wait[i] ? 1 : 0;
		bool got[maxbatch + 1] = {};
		while (left > 0) {
			header h;
			if (!next(h))
				return false;
			const size_t i = h.replyserial - first;
			const bool ours = (h.type == dbusmethodreturn || h.type == dbuserror) &&
					  h.replyserial >= first && i < count && wait[i] && !got[i];
			if (ours && !take(h, i, i < kept ? &into[i] : nullptr))
				return false;
			if (ours) {
				got[i] = true;
				--left;
			}
			consume(h.total);
		}
		return true;
	}

private:
	// The next whole message, at the buffer's start.
	bool next(header& h)
	{
		for (;;) {
			const parsed state = parse(buf_, used_, h);
			if (state == parsed::complete)
				return true;
			if (state == parsed::bad || h.total > bufsize) {
				out_.fault = busfault::protocol;
				return false;
			}
			if (!more())
				return false;
		}
	}
	// The reply to call i: an error ends the exchange; a return's body goes
	// into r.
	bool take(const header& h, size_t i, dbusreply* r)
	{
		if (h.type == dbuserror) {
			out_.fault = busfault::error;
			out_.failed = i;
			copy(out_.name, sizeof out_.name, h.errorname);
			if (h.signature[0] == 's') {
				dbusreader body(buf_, h.total, buf_[0] == 'l');
				body.seek(h.bodystart);
				static_cast<void>(body.string(out_.message, sizeof out_.message));
			}
			return false;
		}
		return !r || keep(h, *r);
	}
	bool more()
	{
		if (used_ == bufsize) {
			out_.fault = busfault::protocol;
			return false;
		}
		const long k = t_.receive(buf_ + used_, bufsize - used_, deadline_);
		if (k <= 0)
			return fail(k);
		used_ += static_cast<size_t>(k);
		return true;
	}
	bool fail(long k)
	{
		if (k == 0) {
			out_.fault = busfault::closed;
		} else if (k == -ETIMEDOUT) {
			out_.fault = busfault::timeout;
			out_.timeoutms = timeoutms_;
		} else {
			out_.fault = busfault::io;
			out_.error = static_cast<int>(-k);
		}
		return false;
	}
	bool keep(const header& h, dbusreply& r)
	{
		r = dbusreply{};
		r.little = buf_[0] == 'l';
		copy(r.signature, sizeof r.signature, h.signature);
		r.size = h.total - h.bodystart;
		if (r.size > sizeof r.body) {
			out_.fault = busfault::protocol;
			return false;
		}
		memcpy(r.body, buf_ + h.bodystart, r.size);
		return true;
	}
	void consume(size_t n)
	{
		memmove(buf_, buf_ + n, used_ - n);
		used_ -= n;
	}

	dbusio& t_;
	busoutcome& out_;
	long long deadline_;
	int timeoutms_;
	uint8_t buf_[bufsize] = {};
	size_t used_ = 0;
};

// The value of key= in one address entry, %-escapes decoded; false when
// absent. cut: it did not fit.
bool addressvalue(const char* entry, size_t len, const char* key, char* out, size_t size, bool& cut)
{
	const size_t keylen = strlen(key);
	const char* colon = static_cast<const char*>(memchr(entry, ':', len));
	if (!colon)
		return false;
	const char* p = colon + 1;
	const char* end = entry + len;
	while (p < end) {
		const char* comma = static_cast<const char*>(memchr(p, ',', end - p));
		const char* stop = comma ? comma : end;
		if (static_cast<size_t>(stop - p) > keylen && memcmp(p, key, keylen) == 0 &&
			p[keylen] == '=') {
			size_t k = 0;
			const char* q = p + keylen + 1;
			for (; q < stop && k + 1 < size; ++k) {
				if (*q == '%' && stop - q >= 3) {
					const char hex[3] = {q[1], q[2], '\0'};
					out[k] = static_cast<char>(hexvalue(hex));
					q += 3;
				} else {
					out[k] = *q++;
				}
			}
			out[k] = '\0';
			cut = q < stop;
			return true;
		}
		p = stop + 1;
	}
	return false;
}

// The first unix socket among the ;-separated addresses.
bool unixsocket(const char* address, char* name, size_t size, bool& abstract, bool& cut)
{
	const char* p = address;
	while (*p) {
		const char* semi = strchr(p, ';');
		const size_t len = semi ? static_cast<size_t>(semi - p) : strlen(p);
		if (len > 5 && memcmp(p, "unix:", 5) == 0) {
			abstract = false;
			if (addressvalue(p, len, "path", name, size, cut))
				return true;
			abstract = true;
			if (addressvalue(p, len, "abstract", name, size, cut))
				return true;
		}
		p += len + (semi ? 1 : 0);
	}
	return false;
}

const dbuscall hello = {dbusmethodcall, "org.freedesktop.DBus", "/org/freedesktop/DBus",
	"org.freedesktop.DBus", "Hello", nullptr, nullptr, 0};
const dbuscall getid = {dbusmethodcall, "org.freedesktop.DBus", "/org/freedesktop/DBus",
	"org.freedesktop.DBus", "GetId", nullptr, nullptr, 0};

// What follows the authentication: BEGIN, Hello as serial 1, the calls
// from 2 on, and a GetId after them when one is a signal, which has no
// reply of its own. wait[i] says whether serial 2 + i has a reply to wait
// for, of waits; returns the size, 0 when it doesn't fit.
size_t batchmessage(const dbuscall* calls, size_t count, uint8_t* msg, size_t size,
	bool (&wait)[maxbatch + 1], size_t& waits)
{
	static const char begin[] = "BEGIN\r\n";
	if (size < sizeof begin)
		return 0;
	memcpy(msg, begin, sizeof begin - 1);
	size_t n = sizeof begin - 1;
	n += dbusmessage(hello, 1, msg + n, size - n);
	bool signal = false;
	for (size_t i = 0; i < count; ++i) {
		const size_t k =
			dbusmessage(calls[i], static_cast<uint32_t>(2 + i), msg + n, size - n);
		if (k == 0)
			return 0;
		n += k;
		wait[i] = calls[i].type != dbussignal;
		signal = signal || !wait[i];
	}
	waits = count;
	if (signal) {
		const size_t k =
			dbusmessage(getid, static_cast<uint32_t>(2 + count), msg + n, size - n);
		if (k == 0)
			return 0;
		n += k;
		wait[waits++] = true;
	}
	return n;
}

}  // namespace

bool bussocket(const char* address, const char* runtimedir, char* name, size_t size)
{
	text out(name, size);
	if (!address) {
		if (!runtimedir)
			return false;
		out.add(runtimedir);
		out.add("/bus");
		return !out.full();
	}
	char socket[108];  // sockaddr_un's sun_path
	bool abstract = false;
	bool cut = false;
	if (!unixsocket(address, socket, sizeof socket, abstract, cut) || cut)
		return false;
	out.add(abstract ? "@" : "");
	out.add(socket);
	return !out.full();
}

busoutcome dbusexchange(dbusio& t, const char* address, const char* runtimedir,
	const dbuscall* calls, size_t count, dbusreply* replies, int timeoutms)
{
	busoutcome out{};
	if (count == 0 || count > maxbatch) {
		out.fault = busfault::protocol;
		return out;
	}
	// Whole, so that a path too long for a socket is named as one, never cut.
	char name[PATH_MAX];
	bool abstract = false;
	bool cut = false;
	if (address) {
		if (!unixsocket(address, name, sizeof name, abstract, cut)) {
			out.fault = busfault::badaddress;
			copy(out.where, sizeof out.where, address);
			return out;
		}
	} else if (runtimedir) {
		text path(name, sizeof name);
		path.add(runtimedir);
		path.add("/bus");
		cut = path.cut();
	} else {
		out.fault = busfault::noaddress;
		return out;
	}
	{
		text where(out.where, sizeof out.where);
		where.add(abstract ? "@" : "");
		where.add(name);
	}
	const int error = cut ? ENAMETOOLONG : t.connect(name, abstract);
	if (error != 0) {
		out.fault = busfault::connect;
		out.error = error;
		return out;
	}
	conversation talk(t, out, t.now() + timeoutms, timeoutms);
	// AUTH EXTERNAL takes the uid as a decimal string, hex-encoded.
	char uid[16];
	char auth[64];
	{
		text digits(uid, sizeof uid);
		digits.number(t.uid());
		text line(auth, sizeof auth);
		line.add("AUTH EXTERNAL ");
		for (const char* d = uid; *d; ++d)
			line.hexbyte(static_cast<uint8_t>(*d));
		line.add("\r\n");
	}
	// The credentials byte, a NUL, comes first.
	static const uint8_t nul = 0;
	char answer[128];
	bool ok = talk.send(&nul, 1) &&
		  talk.send(reinterpret_cast<const uint8_t*>(auth), strlen(auth)) &&
		  talk.line(answer, sizeof answer);
	if (ok && strncmp(answer, "OK ", 3) != 0) {
		out.fault = busfault::refused;
		ok = false;
	}
	uint8_t msg[2048] = {};
	bool wait[maxbatch + 1] = {};
	size_t waits = 0;
	size_t n = 0;
	if (ok) {
		n = batchmessage(calls, count, msg, sizeof msg, wait, waits);
		if (n == 0) {
			out.fault = busfault::protocol;
			ok = false;
		}
	}
	ok = ok && talk.send(msg, n) && talk.replies(2, wait, waits, replies, replies ? count : 0);
	t.close();
	if (ok)
		out.fault = busfault::none;
	return out;
}

busoutcome dbusexchange(
	dbusio& t, const char* address, const char* runtimedir, const dbuscall& c, int timeoutms)
{
	return dbusexchange(t, address, runtimedir, &c, 1, nullptr, timeoutms);
}

size_t describe(const busoutcome& what, char* detail, size_t size)
{
	text out(detail, size);
	switch (what.fault) {
	case busfault::none:
		break;
	case busfault::noaddress:
		out.add("no session bus: neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is "
			"set");
		break;
	case busfault::badaddress:
		out.add("no unix socket in the session bus address ");
		out.add(what.where);
		break;
	case busfault::error:
		out.add(what.name);
		if (what.message[0]) {
			out.add(": ");
			out.add(what.message);
		}
		break;
	default:
		// The rest name the bus first, then what it did.
		out.add(what.fault == busfault::connect ? "no session bus at "
							: "the session bus at ");
		out.add(what.where);
		if (what.fault == busfault::connect || what.fault == busfault::io) {
			out.add(": ");
			out.add(strerror(what.error));
		} else if (what.fault == busfault::refused) {
			out.add(" refused typra's user");
		} else if (what.fault == busfault::timeout) {
			out.add(" did not answer within ");
			out.number(static_cast<unsigned>(what.timeoutms));
			out.add(" ms");
		} else if (what.fault == busfault::closed) {
			out.add(" closed the connection");
		} else {
			out.add(" sent what typra can't read");
		}
		break;
	}
	return out.used();
}

void busfailed(
	const busoutcome& what, const char* package, const char* desktop, char* detail, size_t size)
{
	text out(detail, size);
	char cause[200];
	describe(what, cause, sizeof cause);
	out.add(cause);
	if (what.fault == busfault::error &&
		strcmp(what.name, "org.freedesktop.DBus.Error.ServiceUnknown") == 0) {
		out.add("; install ");
		out.add(package);
	} else if (what.fault != busfault::error) {
		out.add("; run typra inside the ");
		out.add(desktop);
		out.add(" session");
	}
}

}  // namespace typra
