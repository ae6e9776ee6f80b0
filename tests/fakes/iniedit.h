#ifndef TYPRA_TESTS_FAKES_INIEDIT_H
#define TYPRA_TESTS_FAKES_INIEDIT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

// A settings file's edit, as the INI-like formats' unit tables check it.
struct ini_edit {
	const char* name;
	const char* in;
	const char* out;
};

inline void PrintTo(const ini_edit& e, std::ostream* os)
{
	*os << e.name;
}

// A format's setter and reader, and the two keys it sets in its group.
struct ini_format {
	size_t (*set)(const char* text, size_t n, const char* group, const char* const* keys,
		const char* const* values, size_t count, char* out, size_t size);
	bool (*read)(const char* text, size_t n, const char* group, const char* key, char* out,
		size_t size);
	const char* group;
	const char* const* keys;  // two
	const char* const* values;
};

// The edit gives e.out, which its reader reads as the two values; an
// output one byte short of it is refused.
inline void expect_edit(const ini_format& f, const ini_edit& e)
{
	const std::string in = e.in;
	char out[256];
	const size_t n = f.set(in.data(), in.size(), f.group, f.keys, f.values, 2, out, sizeof out);
	EXPECT_EQ(std::string(out, n), e.out);
	char held[16];
	for (int i = 0; i < 2; ++i) {
		ASSERT_TRUE(f.read(out, n, f.group, f.keys[i], held, sizeof held));
		EXPECT_STREQ(held, f.values[i]);
	}
	EXPECT_EQ(f.set(in.data(), in.size(), f.group, f.keys, f.values, 2, out,
			  std::string(e.out).size() - 1),
		0u);
}

#endif
