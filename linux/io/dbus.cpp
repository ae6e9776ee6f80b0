#include "linux/io/dbus.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>

#include "linux/io/dbusaddress.h"
#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbusio.h"
#include "linux/io/dbuswire.h"
#include "linux/io/deadline.h"
#include "linux/io/env.h"
#include "linux/io/runtimedir.h"
#include "text/text.h"

namespace typra {

namespace {

class conversation {
public:
	conversation(
		dbus_io& t, dbus_inbox& in, bus_outcome& out, long long deadline, int timeout_ms)
	    : t_(t), buf_(in.buf), used_(in.used), out_(out), deadline_(deadline),
	      timeoutms_(timeout_ms)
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
			const uint8_t* p = buf_ + at_;
			for (size_t i = 0; at_ + i + 1 < used_; ++i) {
				if (p[i] == '\r' && p[i + 1] == '\n') {
					const size_t k = i < size - 1 ? i : size - 1;
					memcpy(text, p, k);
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
	bool replies(uint32_t first, const bool* wait, size_t count, dbus_reply* into, size_t kept)
	{
		size_t left = 0;
		for (size_t i = 0; i < count; ++i)
			left += wait[i] ? 1 : 0;
		bool got[max_batch + 1] = {};
		while (left > 0) {
			dbus_header h;
			if (!next(h))
				return false;
			const size_t i = h.reply_serial - first;
			const bool ours = (h.type == dbus_method_return || h.type == dbus_error) &&
					  h.reply_serial >= first && i < count && wait[i] &&
					  !got[i];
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

	// What is left unread moves to the inbox's start, for the next exchange.
	void keep_rest()
	{
		memmove(buf_, buf_ + at_, used_ - at_);
		used_ -= at_;
		at_ = 0;
	}

private:
	// The next whole message, at at_.
	bool next(dbus_header& h)
	{
		for (;;) {
			const parsed state = parse_header(buf_ + at_, used_ - at_, h);
			if (state == parsed::complete)
				return true;
			if (state == parsed::bad || h.total > sizeof(dbus_inbox::buf)) {
				out_.fault = bus_fault::protocol;
				return false;
			}
			if (!more())
				return false;
		}
	}
	// The reply to call i: an error ends the exchange; a return's body goes
	// into r.
	bool take(const dbus_header& h, size_t i, dbus_reply* r)
	{
		if (h.type == dbus_error) {
			out_.fault = bus_fault::error;
			out_.failed = i;
			copy(out_.name, sizeof out_.name, h.error_name);
			if (h.signature[0] == 's') {
				dbus_reader body(buf_ + at_, h.total, buf_[at_] == 'l');
				body.seek(h.body_start);
				static_cast<void>(body.string(out_.message, sizeof out_.message));
			}
			return false;
		}
		return !r || keep(h, *r);
	}
	bool more()
	{
		// Read bytes make room once a read, not once a message.
		if (at_ > 0)
			keep_rest();
		if (used_ == sizeof(dbus_inbox::buf)) {
			out_.fault = bus_fault::protocol;
			return false;
		}
		const long k = t_.receive(buf_ + used_, sizeof(dbus_inbox::buf) - used_, deadline_);
		if (k <= 0)
			return fail(k);
		used_ += static_cast<size_t>(k);
		return true;
	}
	bool fail(long k)
	{
		if (k == 0) {
			out_.fault = bus_fault::closed;
		} else if (k == -ETIMEDOUT) {
			out_.fault = bus_fault::timeout;
			out_.timeout_ms = timeoutms_;
		} else {
			out_.fault = bus_fault::io;
			out_.error = static_cast<int>(-k);
		}
		return false;
	}
	bool keep(const dbus_header& h, dbus_reply& r)
	{
		r.little = buf_[at_] == 'l';
		copy(r.signature, sizeof r.signature, h.signature);
		r.size = h.total - h.body_start;
		if (r.size > sizeof r.body) {
			out_.fault = bus_fault::protocol;
			return false;
		}
		memcpy(r.body, buf_ + at_ + h.body_start, r.size);
		return true;
	}
	void consume(size_t n) { at_ += n; }

	dbus_io& t_;
	uint8_t* buf_;
	size_t& used_;
	size_t at_ = 0;  // where the unread bytes start
	bus_outcome& out_;
	long long deadline_;
	int timeoutms_;
};

// BEGIN, then the Hello, serial 1, as dbus_message makes it (a test
// compares them): the fixed part (110 bytes of fields), then the path,
// interface, destination and member, each 8-aligned, one a line.
// clang-format off
constexpr char begin_hello[] =
	"BEGIN\r\n"
	"l\1\0\1" "\0\0\0\0" "\1\0\0\0" "\x6e\0\0\0"
	"\1\1o\0" "\x15\0\0\0" "/org/freedesktop/DBus\0" "\0\0"
	"\2\1s\0" "\x14\0\0\0" "org.freedesktop.DBus\0" "\0\0\0"
	"\6\1s\0" "\x14\0\0\0" "org.freedesktop.DBus\0" "\0\0\0"
	"\3\1s\0" "\5\0\0\0" "Hello\0" "\0\0";
// clang-format on

const dbus_call get_id = {dbus_method_call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
	"org.freedesktop.DBus", "GetId", nullptr, nullptr, 0};

bool same(const char* a, const char* b)
{
	return a == b || (a && b && strcmp(a, b) == 0);
}

// Calls to one member of one object, of one signature, have one header but
// for the body's length and the serial (the first 16 bytes are fixed).
bool same_header(const dbus_call& a, const dbus_call& b)
{
	return a.type == b.type && same(a.destination, b.destination) && same(a.path, b.path) &&
	       same(a.interface, b.interface) && same(a.member, b.member) &&
	       same(a.signature, b.signature);
}

// c as serial, with the header of the message at before (of header bytes,
// its padding included); 0 when it doesn't fit.
size_t message_like(const dbus_call& c, uint32_t serial, const uint8_t* before, size_t header,
	uint8_t* out, size_t size)
{
	if (header > size || c.body_size > size - header)
		return 0;
	memcpy(out, before, header);
	wire_put_u32(out + 4, static_cast<uint32_t>(c.body_size));
	wire_put_u32(out + 8, serial);
	if (c.body_size > 0)
		memcpy(out + header, c.body, c.body_size);
	return header + c.body_size;
}

// The calls as serials first on, and a GetId after them when one is a
// signal, which has no reply of its own; on a new connection BEGIN and the
// Hello (serial 1) before them. wait[i] says whether serial first + i has
// a reply to wait for, of waits; returns the size, 0 when it doesn't fit.
size_t batch_message(const dbus_call* calls, size_t count, uint32_t first, uint8_t* msg,
	size_t size, bool (&wait)[max_batch + 1], size_t& waits)
{
	size_t n = 0;
	if (first == 2) {
		if (size < sizeof begin_hello)
			return 0;
		n = sizeof begin_hello - 1;
		memcpy(msg, begin_hello, n);
	}
	bool signal = false;
	size_t last = 0;  // where the message before starts
	for (size_t i = 0; i < count; ++i) {
		const uint32_t serial = static_cast<uint32_t>(first + i);
		const size_t k =
			i > 0 && same_header(calls[i], calls[i - 1])
				? message_like(calls[i], serial, msg + last,
					  n - last - calls[i - 1].body_size, msg + n, size - n)
				: dbus_message(calls[i], serial, msg + n, size - n);
		if (k == 0)
			return 0;
		last = n;
		n += k;
		wait[i] = calls[i].type != dbus_signal;
		signal = signal || !wait[i];
	}
	waits = count;
	if (signal) {
		const size_t k = dbus_message(
			get_id, static_cast<uint32_t>(first + count), msg + n, size - n);
		if (k == 0)
			return 0;
		n += k;
		wait[waits++] = true;
	}
	return n;
}

// Connects to the bus and authenticates.
bool open_bus(dbus_io& t, const bus_sock& bus, conversation& talk, bus_outcome& out)
{
	const int error = bus.cut ? ENAMETOOLONG : t.connect(bus.name, bus.abstract);
	if (error != 0) {
		out.fault = bus_fault::connect;
		out.error = error;
		return false;
	}
	// AUTH EXTERNAL takes the uid as a decimal string, hex-encoded.
	char uid[16];
	char auth[64];
	{
		text digits(uid, sizeof uid);
		digits.number(t.uid());
		text line(auth, sizeof auth);
		line.add("AUTH EXTERNAL ");
		for (const char* d = uid; *d; ++d)
			line.hex_byte(static_cast<uint8_t>(*d));
		line.add("\r\n");
	}
	// The credentials byte, a NUL, comes first.
	static const uint8_t nul = 0;
	char answer[128];
	if (!talk.send(&nul, 1) ||
		!talk.send(reinterpret_cast<const uint8_t*>(auth), strlen(auth)) ||
		!talk.line(answer, sizeof answer))
		return false;
	if (strncmp(answer, "OK ", 3) != 0) {
		out.fault = bus_fault::refused;
		return false;
	}
	return true;
}

system_dbus run_socket;
dbus_connection run_bus(run_socket);

}  // namespace

bus_outcome dbus_connection::exchange(const char* address, const char* runtime_dir,
	const dbus_call* calls, size_t count, dbus_reply* replies, int timeout_ms)
{
	bus_outcome out{};
	if (count == 0 || count > max_batch) {
		out.fault = bus_fault::protocol;
		return out;
	}
	bus_sock bus;
	out.fault = find_bus(address, runtime_dir, bus);
	if (out.fault == bus_fault::bad_address)
		copy(out.where, sizeof out.where, address);
	if (out.fault != bus_fault::none)
		return out;
	{
		text where(out.where, sizeof out.where);
		where.add(bus.abstract ? "@" : "");
		where.add(bus.name);
	}
	// The same socket is the same bus: its connection goes on.
	if (serial_ != 0 && strcmp(out.where, where_) != 0)
		close();
	conversation talk(t_, in_, out, t_.now() + timeout_ms, timeout_ms);
	const bool fresh = serial_ == 0;
	bool ok = !fresh || open_bus(t_, bus, talk, out);
	bool wait[max_batch + 1] = {};
	size_t waits = 0;
	size_t n = 0;
	const uint32_t first = fresh ? 2 : serial_;
	if (ok) {
		n = batch_message(calls, count, first, out_, sizeof out_, wait, waits);
		if (n == 0) {
			out.fault = bus_fault::protocol;
			ok = false;
		}
	}
	ok = ok && talk.send(out_, n) &&
	     talk.replies(first, wait, waits, replies, replies ? count : 0);
	if (!ok) {
		close();
		return out;
	}
	talk.keep_rest();
	serial_ = first + static_cast<uint32_t>(waits);
	copy(where_, sizeof where_, out.where);
	out.fault = bus_fault::none;
	return out;
}

void dbus_connection::close()
{
	t_.close();
	serial_ = 0;
	in_.used = 0;
}

bus_outcome dbus_exchange(dbus_io& t, const char* address, const char* runtime_dir,
	const dbus_call* calls, size_t count, dbus_reply* replies, int timeout_ms)
{
	dbus_connection bus(t);
	const bus_outcome out =
		bus.exchange(address, runtime_dir, calls, count, replies, timeout_ms);
	bus.close();
	return out;
}

bus_outcome dbus_exchange(dbus_io& t, const char* address, const char* runtime_dir,
	const dbus_call& c, int timeout_ms)
{
	return dbus_exchange(t, address, runtime_dir, &c, 1, nullptr, timeout_ms);
}

bus_outcome session_bus(const dbus_call& c)
{
	return session_bus(&c, 1, nullptr);
}

bus_outcome session_bus(const dbus_call* calls, size_t count, dbus_reply* replies)
{
	return session_bus(raw_variable("DBUS_SESSION_BUS_ADDRESS"), runtime_dir(), calls, count,
		replies, budget_for(bus_deadline).ms);
}

bus_outcome session_bus(const char* address, const char* runtime_dir, const dbus_call* calls,
	size_t count, dbus_reply* replies, int timeout_ms)
{
	return run_bus.exchange(address, runtime_dir, calls, count, replies, timeout_ms);
}

}  // namespace typra
