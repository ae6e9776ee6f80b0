#ifndef TYPRA_LINUX_STORE_GVDB_H
#define TYPRA_LINUX_STORE_GVDB_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// A GVDB file's root hash table, read in place and looked up as GLib's
// gvdb-reader.c does: the bloom filter, then the key's hash bucket.
class gvdb {
public:
	gvdb(const uint8_t* db, size_t n) : db_(db), n_(n) {}

	// False unless it is a little-endian GVDB file of version 0. A root
	// table that doesn't fit the file holds nothing, as for GLib.
	bool open();

	// The value item named key (its whole name), into i.
	bool find(const char* key, size_t& i) const;

	// Item i's value, a serialized variant of type 'u', 'i' (its bits) or 'b'
	// (as 0 or 1).
	bool value(size_t i, char type, uint32_t& v) const;

	// GVDB's hash of a key: djb's, over signed chars.
	static uint32_t hash(const char* key, size_t& len);

private:
	uint32_t cell(size_t i) const;
	const uint8_t* item(size_t i) const;
	bool bloom(uint32_t h) const;
	bool named(size_t i, const char* name, size_t len) const;

	const uint8_t* db_;
	size_t n_;
	size_t table_ = 0;  // where the bloom words start
	uint32_t nbloom_ = 0;
	uint32_t shift_ = 0;
	uint32_t nbuckets_ = 0;
	uint32_t count_ = 0;
};

}  // namespace typra

#endif
