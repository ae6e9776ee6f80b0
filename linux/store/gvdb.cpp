#include "linux/store/gvdb.h"

#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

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

}  // namespace

bool gvdb::open()
{
	if (n_ < gvdbheader || memcmp(db_, "GVariant", 8) != 0)
		return false;
	const uint32_t start = le32(db_ + 16);
	const uint32_t end = le32(db_ + 20);
	if (start > end || end > n_ || end - start < hashheader)
		return false;
	const uint64_t words = (le32(db_ + start) & bloommask) + uint64_t{le32(db_ + start + 4)};
	items_ = start + hashheader + 4 * words;
	if (items_ > end)
		return false;
	count_ = (end - items_) / itemsize;
	return true;
}

const uint8_t* gvdb::item(size_t i) const
{
	return db_ + items_ + (i * itemsize);
}

bool gvdb::named(size_t i, const char* name, size_t len) const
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
