#include "linux/targets/gnome/gnome.h"

#include <errno.h>
#include <string.h>

#include "linux/io/dbus.h"
#include "linux/io/userfile.h"
#include "linux/session/desktop.h"
#include "text/text.h"

namespace typra {

namespace {

const char* const schemapath = "/org/gnome/desktop/peripherals/keyboard/";

struct value {
	const char* key;
	char type;  // 'b' or 'u'
	uint32_t number;
};

// The keys typra sets, and what it sets them to.
constexpr size_t nvalues = 3;
void keyvalues(const setting& want, value (&values)[nvalues])
{
	values[0] = {"repeat", 'b', 1};
	values[1] = {"delay", 'u', static_cast<uint32_t>(want.delay)};
	values[2] = {"repeat-interval", 'u', static_cast<uint32_t>(want.period)};
}

// GVariant's framing offsets take the fewest bytes that can address the
// whole container, offsets included (GVariant serialization, "Framing
// Offsets").
size_t offsetsize(size_t body, size_t count)
{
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

// GVDB's layout (GLib's gvdb-format.h): a header, then the root hash table:
// its own header, bloom words, buckets and the items, each key a segment
// after its parent's.
constexpr size_t gvdbheader = 24;
constexpr size_t hashheader = 8;
constexpr size_t itemsize = 24;
constexpr uint32_t bloommask = (1u << 27) - 1;  // the top bits are the bloom shift
constexpr uint32_t noparent = 0xffffffff;
constexpr int maxdepth = 64;

uint32_t le32(const uint8_t* p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

class gvdb {
public:
	gvdb(const uint8_t* db, size_t n) : db_(db), n_(n) {}

	bool open()
	{
		if (n_ < gvdbheader || memcmp(db_, "GVariant", 8) != 0)
			return false;
		const uint32_t start = le32(db_ + 16);
		const uint32_t end = le32(db_ + 20);
		if (start > end || end > n_ || end - start < hashheader)
			return false;
		const uint64_t words =
			(le32(db_ + start) & bloommask) + uint64_t{le32(db_ + start + 4)};
		items_ = start + hashheader + 4 * words;
		if (items_ > end)
			return false;
		count_ = (end - items_) / itemsize;
		return true;
	}
	size_t count() const { return count_; }
	const uint8_t* item(size_t i) const { return db_ + items_ + i * itemsize; }

	// Item i's whole name is name[0, len): its segment ends the name, its
	// parent's the rest.
	bool named(size_t i, const char* name, size_t len) const
	{
		for (int depth = 0; depth < maxdepth; ++depth) {
			const uint8_t* it = item(i);
			const uint32_t parent = le32(it + 4);
			const uint32_t start = le32(it + 8);
			const size_t size = it[12] | it[13] << 8;
			if (start + size > n_ || size > len ||
				memcmp(db_ + start, name + len - size, size) != 0)
				return false;
			len -= size;
			if (parent == noparent)
				return len == 0;
			if (parent >= count_)
				return false;
			i = parent;
		}
		return false;
	}

	// Item i's value: a serialized variant, its data then a NUL and its type.
	bool value(size_t i, char type, uint32_t& v) const
	{
		const uint8_t* it = item(i);
		const uint32_t start = le32(it + 16);
		const uint32_t end = le32(it + 20);
		const size_t size = type == 'u' ? 4 : 1;
		if (it[14] != 'v' || start > end || end > n_ || end - start != size + 2 ||
			db_[start + size] != 0 || db_[end - 1] != static_cast<uint8_t>(type))
			return false;
		v = size == 4 ? le32(db_ + start) : db_[start];
		return true;
	}

private:
	const uint8_t* db_;
	size_t n_;
	size_t items_ = 0;
	size_t count_ = 0;
};

// dconf's database holds what typra sent; else the cause in detail.
bool readback(const value* values, size_t count, char* detail, size_t size)
{
	char path[512];
	if (!configpath("dconf/user", path, sizeof path)) {
		copy(detail, size, "dconf took it, but neither XDG_CONFIG_HOME nor HOME is set");
		return false;
	}
	static uint8_t db[1 << 20];
	size_t n = 0;
	const int error = readfile(path, db, sizeof db, n);
	text out(detail, size);
	if (error) {
		out.add("dconf took it, but ");
		out.add(path);
		out.add(": ");
		out.add(strerror(error));
		return false;
	}
	for (size_t i = 0; i < count; ++i) {
		char key[128];
		text k(key, sizeof key);
		k.add(schemapath);
		k.add(values[i].key);
		uint32_t held = 0;
		if (!dconfvalue(db, n, key, values[i].type, held) || held != values[i].number) {
			out.add(path);
			out.add(" does not hold ");
			out.add(key);
			out.add(" after dconf took it");
			return false;
		}
	}
	return true;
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
	const busoutcome what = sessionbus(change);
	if (what.fault == busfault::none) {
		value values[nvalues];
		keyvalues(want, values);
		return readback(values, nvalues, detail, size);
	}
	text out(detail, size);
	char cause[200];
	describe(what, cause, sizeof cause);
	out.add(cause);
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
	value values[nvalues];
	keyvalues(want, values);
	gvwriter w(out, size);
	size_t ends[nvalues];
	for (size_t i = 0; i < nvalues; ++i) {
		w.align(0, 8);
		entry(w, schemapath, values[i]);
		ends[i] = w.used();
	}
	const size_t width = offsetsize(w.used(), nvalues);
	for (const size_t end : ends)
		w.offset(end, width);
	return w.ok() ? w.used() : 0;
}

bool dconfvalue(const uint8_t* db, size_t n, const char* key, char type, uint32_t& value)
{
	gvdb table(db, n);
	if (!table.open())
		return false;
	for (size_t i = 0; i < table.count(); ++i)
		if (table.named(i, key, strlen(key)))
			return table.value(i, type, value);
	return false;
}

const target gnometarget = {"GNOME", kind::desktop, gnomesession, apply};

}  // namespace typra
