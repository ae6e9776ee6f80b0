#include "linux/store/gvdb.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

// GVDB's layout (GLib's gvdb-format.h): a header (signature, version,
// options, the root's start and end), then the root hash table: its own
// header (bloom words, whose top 5 bits are the bloom shift, and buckets),
// the bloom words, the buckets (each its first item) and the items, each
// key a segment after its parent's.
constexpr size_t gvdb_header = 24;
constexpr size_t hash_header = 8;
constexpr size_t item_size = 24;
constexpr uint32_t bloom_mask = (1u << 27) - 1;
constexpr uint32_t no_parent = 0xffffffff;
constexpr uint32_t djb_seed = 5381;

uint32_t le32(const uint8_t* p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool gvdb::open()
{
	if (n_ < gvdb_header || memcmp(db_, "GVariant", 8) != 0 || le32(db_ + 8) != 0)
		return false;
	const uint32_t start = le32(db_ + 16);
	const uint32_t end = le32(db_ + 20);
	if (start > end || end > n_ || start % 4 != 0 || end - start < hash_header)
		return true;
	size_t left = end - start - hash_header;
	const uint32_t words = le32(db_ + start) & bloom_mask;
	const uint32_t buckets = le32(db_ + start + 4);
	if (words > left / 4)
		return true;
	left -= size_t{words} * 4;
	if (buckets > left / 4)
		return true;
	left -= size_t{buckets} * 4;
	if (left % item_size != 0)
		return true;
	table_ = start + hash_header;
	nbloom_ = words;
	shift_ = le32(db_ + start) >> 27;
	nbuckets_ = buckets;
	count_ = static_cast<uint32_t>(left / item_size);
	return true;
}

uint32_t gvdb::hash(const char* key, size_t& len)
{
	uint32_t h = djb_seed;
	for (len = 0; key[len]; ++len)
		h = h * 33 + static_cast<uint32_t>(static_cast<signed char>(key[len]));
	return h;
}

// The table's words: the bloom words, then the buckets; then the items.
uint32_t gvdb::cell(size_t i) const
{
	return le32(db_ + table_ + (4 * i));
}

const uint8_t* gvdb::item(size_t i) const
{
	return db_ + table_ + (4 * (size_t{nbloom_} + nbuckets_)) + (i * item_size);
}

// No bloom words pass every key; dconf writes none.
bool gvdb::bloom(uint32_t h) const
{
	if (nbloom_ == 0)
		return true;
	const uint32_t bits = cell((h / 32) % nbloom_);
	const uint32_t mask = 1u << (h & 31) | 1u << ((h >> shift_) & 31);
	return (bits & mask) == mask;
}

bool gvdb::find(const char* key, size_t& i) const
{
	if (nbuckets_ == 0 || count_ == 0)
		return false;
	size_t len = 0;
	const uint32_t h = hash(key, len);
	if (!bloom(h))
		return false;
	const uint32_t bucket = h % nbuckets_;
	const size_t first = static_cast<size_t>(nbloom_) + bucket;
	uint32_t last = count_;
	if (bucket + 1 < nbuckets_) {
		const uint32_t next = cell(first + 1);
		if (next <= count_)
			last = next;
	}
	for (uint32_t at = cell(first); at < last; ++at) {
		const uint8_t* it = item(at);
		if (le32(it) == h && named(at, key, len) && it[14] == 'v') {
			i = at;
			return true;
		}
	}
	return false;
}

// Each step takes a non-empty segment off the name's end, so the walk ends.
bool gvdb::named(size_t i, const char* name, size_t len) const
{
	for (;;) {
		const uint8_t* it = item(i);
		const uint32_t parent = le32(it + 4);
		const uint32_t start = le32(it + 8);
		const size_t size = it[12] | it[13] << 8;
		if (start > n_ || size > n_ - start || size > len ||
			memcmp(db_ + start, name + len - size, size) != 0)
			return false;
		len -= size;
		if (len == 0 && parent == no_parent)
			return true;
		if (parent >= count_ || size == 0)
			return false;
		i = parent;
	}
}

// A serialized variant: its data, then a NUL and its type.
bool gvdb::value(size_t i, char type, uint32_t& v) const
{
	const uint8_t* it = item(i);
	const uint32_t start = le32(it + 16);
	const uint32_t end = le32(it + 20);
	const size_t size = type == 'b' ? 1 : 4;
	if (it[14] != 'v' || start > end || end > n_ || end - start != size + 2 ||
		db_[start + size] != 0 || db_[end - 1] != static_cast<uint8_t>(type))
		return false;
	v = size == 4 ? le32(db_ + start) : db_[start];
	return true;
}

}  // namespace typra
