/*
 * Sets GNOME's key repeat by sending dconf's writer one Change call over the session bus.
 * gnomechangeset serializes the three settings through entry and gvwriter; apply wraps the bytes
 * in a D-Bus byte array, makes the call and, on failure, writes the cause and a hint into detail.
 */
#include "linux/gnome.h"

#include <stdlib.h>
#include <string.h>

#include "linux/dbus.h"
#include "linux/desktop.h"
#include "linux/text.h"

namespace typra {

namespace {

constexpr int busms = 2000;
const char* const compositors[] = {"gnome-shell", "mutter"};

bool present(const session& s)
{
	return desktopnamed(s, "GNOME") && servedbyoneof(s, compositors, 2);
}

struct value {
	const char* key;
	char type;  // 'b' or 'u'
	uint32_t number;
};

// GVariant's framing offsets take the fewest bytes that can address the
// whole container, offsets included (GVariant serialization, "Framing
// Offsets").
size_t offsetsize(size_t body, size_t count)
{
	// The offsets count towards the size they must address: a body of 254 with one offset makes
	// 255 and takes 1 byte, a body of 255 makes 256 and takes 2.
	if (body + count <= 0xff)
		return 1;
	if (body + 2 * count <= 0xffff)
		return 2;
	return 4;
}

class gvwriter {
public:
	gvwriter(uint8_t* buf, size_t size) : buf_(buf), size_(size) {}
	void byte(uint8_t b)
	{
		// Past the end nothing is stored but the count goes on, so callers can write without
		// checking and ask ok() once at the end.
		if (used_ < size_)
			buf_[used_] = b;
		++used_;
	}
	void align(size_t from, size_t n)
	{
		while ((used_ - from) % n)
			byte(0);
	}
	void offset(size_t v, size_t width)
	{
		for (size_t i = 0; i < width; ++i)
			byte(static_cast<uint8_t>(v >> (8 * i)));
	}
	size_t used() const { return used_; }
	bool ok() const { return used_ <= size_; }

private:
	uint8_t* buf_;
	size_t size_;
	size_t used_ = 0;
};

// One {smv} entry: the key, the Just of a variant (value, NUL, type) and a
// NUL ending the maybe, then the key's end as the one framing offset.
void entry(gvwriter& w, const char* prefix, const value& v)
{
	const size_t start = w.used();
	for (const char* p = prefix; *p; ++p)
		w.byte(static_cast<uint8_t>(*p));
	for (const char* p = v.key; *p; ++p)
		w.byte(static_cast<uint8_t>(*p));
	w.byte(0);
	// The key's end counts its NUL and is relative to the entry. For "repeat" the path is 46
	// characters, so keyend is 47 and the variant starts at 48.
	const size_t keyend = w.used() - start;
	w.align(start, 8);  // a variant aligns to 8
	if (v.type == 'b') {
		w.byte(v.number ? 1 : 0);
	} else {
		for (int i = 0; i < 4; ++i)
			w.byte(static_cast<uint8_t>(v.number >> (8 * i)));
	}
	w.byte(0);
	w.byte(static_cast<uint8_t>(v.type));
	w.byte(0);
	const size_t body = w.used() - start;
	w.offset(keyend, offsetsize(body, 1));
}

bool apply(const session& /*s*/, const setting& want, char* detail, size_t size)
{
	uint8_t changeset[512];
	const size_t n = gnomechangeset(want, changeset, sizeof changeset);
	uint8_t body[600];
	dbuswriter w(body, sizeof body);
	const dbuswriter::array blob = w.begin(1);
	w.bytes(changeset, n);
	w.end(blob);
	const dbuscall change = {dbusmethodcall, "ca.desrt.dconf", "/ca/desrt/dconf/Writer/user",
		"ca.desrt.dconf.Writer", "Change", "ay", body, w.used()};
	dbussocket bus;
	const busoutcome what = dbusexchange(
		bus, getenv("DBUS_SESSION_BUS_ADDRESS"), getenv("XDG_RUNTIME_DIR"), change, busms);
	if (what.fault == busfault::none)
		return true;
	text out(detail, size);
	char cause[200];
	describe(what, cause, sizeof cause);
	out.add(cause);
	// This error reply means the bus knows no service by that name, hence the hint to install it.
	if (what.fault == busfault::error &&
		strcmp(what.name, "org.freedesktop.DBus.Error.ServiceUnknown") == 0)
		out.add("; install dconf (Debian: dconf-service)");
	else if (what.fault != busfault::error)
		out.add("; run typra inside the GNOME session");
	return false;
}

}  // namespace

size_t gnomechangeset(const setting& want, uint8_t* out, size_t size)
{
	const value values[] = {
		{"repeat", 'b', 1},
		{"delay", 'u', static_cast<uint32_t>(want.delay)},
		{"repeat-interval", 'u', static_cast<uint32_t>(want.period)},
	};
	constexpr size_t count = sizeof values / sizeof values[0];
	gvwriter w(out, size);
	size_t ends[count];
	for (size_t i = 0; i < count; ++i) {
		// Padding goes before an entry and is not part of the previous one's end. The three
		// entries end at 53, 112 and 176, the second starting at 56.
		w.align(0, 8);
		entry(w, "/org/gnome/desktop/peripherals/keyboard/", values[i]);
		ends[i] = w.used();
	}
	// One width serves all the array's offsets, so it can be chosen only once the last entry is
	// written: 176 + 3 fits in a byte, giving 179 bytes in total.
	const size_t width = offsetsize(w.used(), count);
	for (const size_t end : ends)
		w.offset(end, width);
	return w.ok() ? w.used() : 0;
}

const target gnometarget = {"GNOME", true, present, apply};

}  // namespace typra
