#include "linux/io/dbus.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "linux/io/dbusaddress.h"
#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbusio.h"
#include "linux/io/dbuswire.h"
#include "linux/io/deadline.h"
#include "linux/io/runtimedir.h"
#include "text/text.h"

namespace typra {

namespace {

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
			dbusheader h;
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
	bool next(dbusheader& h)
	{
		for (;;) {
			const parsed state = parseheader(buf_, used_, h);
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
	bool take(const dbusheader& h, size_t i, dbusreply* r)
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
	bool keep(const dbusheader& h, dbusreply& r)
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

busoutcome dbusexchange(dbusio& t, const char* address, const char* runtimedir,
	const dbuscall* calls, size_t count, dbusreply* replies, int timeoutms)
{
	busoutcome out{};
	if (count == 0 || count > maxbatch) {
		out.fault = busfault::protocol;
		return out;
	}
	bussock bus;
	out.fault = findbus(address, runtimedir, bus);
	if (out.fault == busfault::badaddress)
		copy(out.where, sizeof out.where, address);
	if (out.fault != busfault::none)
		return out;
	{
		text where(out.where, sizeof out.where);
		where.add(bus.abstract ? "@" : "");
		where.add(bus.name);
	}
	const int error = bus.cut ? ENAMETOOLONG : t.connect(bus.name, bus.abstract);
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

busoutcome sessionbus(const dbuscall& c)
{
	return sessionbus(&c, 1, nullptr);
}

busoutcome sessionbus(const dbuscall* calls, size_t count, dbusreply* replies)
{
	systemdbus bus;
	return dbusexchange(bus, getenv("DBUS_SESSION_BUS_ADDRESS"), runtimedir(), calls, count,
		replies, budgetfor(busdeadline).ms);
}

}  // namespace typra
