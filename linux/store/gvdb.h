#ifndef TYPRA_LINUX_STORE_GVDB_H
#define TYPRA_LINUX_STORE_GVDB_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// A GVDB file's root hash table, read in place (GLib's gvdb-format.h).
class gvdb {
public:
	gvdb(const uint8_t* db, size_t n) : db_(db), n_(n) {}

	// False unless it is a little-endian GVDB file with a whole root table.
	bool open();
	size_t count() const { return count_; }

	// Item i's whole name is name[0, len): its segment ends the name, its
	// parent's the rest.
	bool named(size_t i, const char* name, size_t len) const;

	// Item i's value, a serialized variant of type 'u', 'i' (its bits) or 'b'
	// (as 0 or 1).
	bool value(size_t i, char type, uint32_t& v) const;

private:
	const uint8_t* item(size_t i) const;

	const uint8_t* db_;
	size_t n_;
	size_t items_ = 0;
	size_t count_ = 0;
};

}  // namespace typra

#endif
