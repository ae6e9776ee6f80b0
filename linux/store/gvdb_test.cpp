/*
 * Builds GVDB images in memory and looks keys up in them through dconf_value(), so the reader is
 * checked against a separate writer of the same layout. keyboard() turns plain key names into a
 * directory tree, gvdb_file() hashes, orders and serializes it, and lookup() reads one full name
 * back. The tests vary the bucket and bloom sizes, make hashes collide, or overwrite words of a
 * good file at offsets worked out from the layout, so a change to gvdb_file() can move what they
 * patch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "linux/store/dconf.h"
#include "linux/store/gvdb.h"

namespace {

// A GVDB file as gvdb-builder.c lays one out: header, root table (bloom
// words, buckets, items in bucket order), then keys and values.
struct entry {
	// The part of the name after the parent's; a directory's ends in its slash.
	std::string segment;
	int parent;  // index into the entries, -1 for none
	char type;   // 'v' a value, 'L' a list (a directory)
	uint32_t number;
};

constexpr uint32_t no_parent = 0xffffffff;
constexpr size_t item_size = 24;

// Repeats the reader's hash on its own code, so a slip in either shows as a failed lookup. The
// byte 0xc3 adds -61, not 195.
uint32_t djb(const std::string& key)
{
	uint32_t h = 5381;
	for (const char c : key)
		h = h * 33 + static_cast<uint32_t>(static_cast<signed char>(c));
	return h;
}

// Climbs from entry i to the root, putting each parent's segment in front: "delay" under "kb/",
// "org/" and "/" gives "/org/kb/delay". The table stores the hash of this whole name, not of the
// segment.
std::string full_name(const std::vector<entry>& e, int i)
{
	std::string name;
	for (; i >= 0; i = e[static_cast<size_t>(i)].parent)
		name.insert(0, e[static_cast<size_t>(i)].segment);
	return name;
}

// Little-endian, over four bytes that must already be there: it doesn't grow out.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// shift shares a word with bloom_words, in its top 5 bits, so it must stay below 32 and
// bloom_words below 1 << 27.
struct layout {
	uint32_t buckets = 8;
	uint32_t bloom_words = 0;
	uint32_t shift = 5;
};

// The reader scans from a bucket's first item to the next bucket's, so items must be grouped by
// bucket. Entries are therefore numbered twice: by their index in e, and by their place in the
// table, which is what the file's parent links hold.
std::vector<uint8_t> gvdb_file(const std::vector<entry>& e, layout l = {})
{
	const size_t n = e.size();
	std::vector<uint32_t> hash(n);
	std::vector<size_t> order(n);
	for (size_t i = 0; i < n; ++i) {
		hash[i] = djb(full_name(e, static_cast<int>(i)));
		order[i] = i;
	}
	// Stable, so keys of one bucket keep the order given, which the tests rely on to know an
	// item's place. Without buckets there is nothing to take a remainder by.
	if (l.buckets > 0)
		std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
			return hash[a] % l.buckets < hash[b] % l.buckets;
		});
	std::vector<uint32_t> at(n);  // an entry's place in the table
	// Inverts order: order gives the entry at a place, at gives the place of an entry.
	for (size_t i = 0; i < n; ++i)
		at[order[i]] = static_cast<uint32_t>(i);

	const size_t root = 24;
	// 8 is the table's own header. With one bucket and no bloom words the items start at 24 + 8 +
	// 4 = 36.
	const size_t items = root + 8 + (size_t{4} * (l.bloom_words + l.buckets));
	const size_t end = items + (item_size * n);
	std::vector<uint8_t> out(end, 0);
	std::copy_n("GVariant", 8, out.begin());
	put32(out, 16, root);
	put32(out, 20, static_cast<uint32_t>(end));
	put32(out, root, l.shift << 27 | l.bloom_words);
	put32(out, root + 4, l.buckets);
	// Sets two bits per key in one word, the same pair the reader tests, so the filter can't rule
	// out a key that is there.
	for (size_t i = 0; i < n && l.bloom_words > 0; ++i) {
		const uint32_t h = hash[i];
		const size_t word = root + 8 + (size_t{4} * ((h / 32) % l.bloom_words));
		uint32_t bits = out[word] | out[word + 1] << 8 | out[word + 2] << 16 |
				static_cast<uint32_t>(out[word + 3]) << 24;
		bits |= 1u << (h & 31) | 1u << ((h >> l.shift) & 31);
		put32(out, word, bits);
	}
	// An empty bucket gets the place where the next filled one starts, or n when none follows, so
	// its range holds no items.
	for (uint32_t b = 0; b < l.buckets; ++b) {
		uint32_t first = 0;
		while (first < n && hash[order[first]] % l.buckets < b)
			++first;
		put32(out, root + 8 + (size_t{4} * (l.bloom_words + b)), first);
	}
	for (size_t i = 0; i < n; ++i) {
		const entry& x = e[i];
		const size_t item = items + (item_size * at[i]);
		put32(out, item, hash[i]);
		// The parent's index in e is translated to its place, as sorting may have moved it.
		put32(out, item + 4, x.parent < 0 ? no_parent : at[static_cast<size_t>(x.parent)]);
		put32(out, item + 8, static_cast<uint32_t>(out.size()));
		out[item + 12] = static_cast<uint8_t>(x.segment.size());
		out[item + 13] = static_cast<uint8_t>(x.segment.size() >> 8);
		out[item + 14] = static_cast<uint8_t>(x.type);
		out.insert(out.end(), x.segment.begin(), x.segment.end());
		// A serialized variant aligns to 8 bytes; out starts at the file's first byte, so its size
		// is the file offset.
		while (out.size() % 8)
			out.push_back(0);
		const size_t value = out.size();
		for (int k = 0; k < 4; ++k)
			out.push_back(static_cast<uint8_t>(x.number >> (8 * k)));
		// Ends the variant with a NUL and its type: 4 + 2 = 6 bytes, the exact length the reader
		// asks of a 'u'. Directories get one too, but their 'L' keeps it from being read.
		out.push_back(0);
		out.push_back('u');
		put32(out, item + 16, static_cast<uint32_t>(value));
		put32(out, item + 20, static_cast<uint32_t>(out.size()));
	}
	return out;
}

bool lookup(const std::vector<uint8_t>& db, const std::string& key, uint32_t& value)
{
	return typra::dconf_value(db.data(), db.size(), key.c_str(), 'u', value);
}

// dconf's shape: directories as list items, each key a segment after them.
std::vector<entry> keyboard(const std::vector<std::pair<std::string, uint32_t>>& keys)
{
	std::vector<entry> e = {{"/", -1, 'L', 0}, {"org/", 0, 'L', 0}, {"kb/", 1, 'L', 0}};
	for (const auto& k : keys)
		e.push_back({k.first, 2, 'v', k.second});
	return e;
}

TEST(gvdb, finds_each_of_many_keys_in_its_bucket)
{
	std::vector<std::pair<std::string, uint32_t>> keys;
	keys.reserve(3000);
	// Each key has a number of its own, so a match on the wrong item shows in the value.
	for (uint32_t i = 0; i < 3000; ++i)
		keys.emplace_back("key" + std::to_string(i), i * 7);
	struct {
		const char* what;
		layout l;
	} const layouts[] = {
		{"one bucket", {1, 0, 5}},
		{"dconf's", {997, 0, 5}},
		{"a bloom filter", {256, 64, 5}},
	};
	for (const auto& c : layouts) {
		const std::vector<uint8_t> db = gvdb_file(keyboard(keys), c.l);
		for (const auto& k : keys) {
			uint32_t value = 0;
			ASSERT_TRUE(lookup(db, "/org/kb/" + k.first, value))
				<< c.what << " " << k.first;
			ASSERT_EQ(value, k.second) << c.what << " " << k.first;
		}
		uint32_t value = 0;
		EXPECT_FALSE(lookup(db, "/org/kb/key3000", value)) << c.what;
		// Its name and hash both match an item, which only the type 'L' turns away.
		EXPECT_FALSE(lookup(db, "/org/kb/", value)) << c.what << ": a directory";
		EXPECT_FALSE(lookup(db, "/org/kb", value)) << c.what;
	}
}

// "ab" and "bA" hash alike after any prefix (97*33+98 = 98*33+65): one
// bucket, one hash, told apart by name alone.
TEST(gvdb, keys_of_one_hash_are_told_apart_by_their_names)
{
	// Checks the premise first: without equal hashes the cases below would prove nothing about
	// names.
	ASSERT_EQ(djb("/org/kb/ab"), djb("/org/kb/bA"));
	struct {
		const char* what;
		std::vector<std::pair<std::string, uint32_t>> keys;
		const char* key;
		bool found;
		uint32_t value;
	} const cases[] = {
		{"the first", {{"ab", 1}, {"bA", 2}}, "/org/kb/ab", true, 1},
		{"the second", {{"ab", 1}, {"bA", 2}}, "/org/kb/bA", true, 2},
		{"only its twin there", {{"ab", 1}}, "/org/kb/bA", false, 0},
		{"a twin's parent differs", {{"ab", 1}}, "/org/kc/ab", false, 0},
	};
	for (const auto& c : cases) {
		const std::vector<uint8_t> db = gvdb_file(keyboard(c.keys), {1, 0, 5});
		uint32_t value = 0;
		EXPECT_EQ(lookup(db, c.key, value), c.found) << c.what;
		EXPECT_EQ(value, c.value) << c.what;
	}
}

// A byte past 127 counts as negative, as in GLib's signed-char hash.
TEST(gvdb, a_key_beyond_ascii_hashes_as_glib_hashes_it)
{
	// Hashing these bytes as unsigned would change the hash by a multiple of 256: the same one of
	// 64 buckets, but the stored hash would no longer match.
	const std::vector<uint8_t> db = gvdb_file(keyboard({{"d\xc3\xa9lai", 9}}), {64, 0, 5});
	uint32_t value = 0;
	EXPECT_TRUE(lookup(db, "/org/kb/d\xc3\xa9lai", value));
	EXPECT_EQ(value, 9u);
}

// The bloom filter is asked first: a key whose bits it lacks isn't looked for.
TEST(gvdb, a_key_the_bloom_filter_rules_out_is_absent)
{
	std::vector<uint8_t> db = gvdb_file(keyboard({{"delay", 500}}), {4, 2, 5});
	uint32_t value = 0;
	ASSERT_TRUE(lookup(db, "/org/kb/delay", value));
	// Clears both bloom words, which follow the 24-byte header and the table's 8. Buckets and
	// items stay whole, so only the filter can make the lookup fail.
	std::fill_n(db.begin() + 32, 8, 0);
	EXPECT_FALSE(lookup(db, "/org/kb/delay", value));
}

// Damage that GLib's reader survives, each on a good file: the key then
// reads as absent, or is found where the damage leaves it whole.
TEST(gvdb, a_corrupt_table_reads_as_holding_nothing)
{
	// One bucket and no bloom words keep the items in entry order, which fixes the offsets below:
	// item is 36, key 108 and items_end 132.
	const std::vector<uint8_t> good = gvdb_file(keyboard({{"delay", 500}}), {1, 0, 5});
	const size_t root = 24;
	const size_t item = root + 8 + 4;           // the first of four: "/"
	const size_t key = item + (item_size * 3);  // delay's item, the last
	const auto items_end = static_cast<uint32_t>(item + (item_size * 4));
	struct {
		const char* what;
		// Byte offsets into the file, each with the 32-bit word put there.
		std::vector<std::pair<size_t, uint32_t>> writes;
		bool found;
	} const cases[] = {
		{"the root ends past the file", {{20, 0xffff}}, false},
		{"the root starts unaligned", {{16, 25}}, false},
		{"the root starts past its end", {{16, 0xffff}}, false},
		{"bloom words past the table", {{root, 5u << 27 | 0x7ffffff}}, false},
		{"buckets past the table", {{root + 4, 0xffffffff}}, false},
		{"items not whole", {{20, items_end - 1}}, false},
		{"a bucket starts past the items", {{root + 8, 9}}, false},
		{"the key's segment past the file", {{key + 8, 0xfffffff0}}, false},
		{"its parent past the items", {{key + 4, 4}}, false},
		// key_size 0, type 'v': a walk that never shortens the name
		{"an empty segment its own parent", {{key + 4, 3}, {key + 12, 'v' << 16}}, false},
		{"a parent's empty segment", {{item + 12, 'L' << 16}}, false},
		{"its value past the file", {{key + 20, 0xffffff}}, false},
		{"its hash another", {{key, 0}}, false},
		{"not version 0", {{8, 1}}, false},
		{"the good file", {}, true},
	};
	for (const auto& c : cases) {
		std::vector<uint8_t> db = good;
		// Each write covers four bytes. At an item's offset 12 these are the segment's 16-bit
		// size, the type and one byte more, so 'L' << 16 makes a list with an empty segment.
		for (const auto& w : c.writes)
			put32(db, w.first, w.second);
		uint32_t value = 0;
		EXPECT_EQ(lookup(db, "/org/kb/delay", value), c.found) << c.what;
	}
}

}  // namespace
