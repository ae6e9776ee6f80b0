// A settings file's edit on arbitrary files and output sizes: nothing
// written past the output; what it writes reads back as the two values set,
// keeps the value of every other key probed, and setting them again changes
// nothing.
#ifndef TYPRA_TESTS_FUZZ_INIFUZZ_H
#define TYPRA_TESTS_FUZZ_INIFUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace ini_fuzz {

using setter = size_t (*)(const char* text, size_t n, const char* group, const char* const* keys,
	const char* const* values, size_t count, char* out, size_t size);
using reader = bool (*)(
	const char* text, size_t n, const char* group, const char* key, char* out, size_t size);

struct format {
	setter set;
	reader read;
	const char* group;
	const char* const* keys;  // two
	const char* const* values;
	const char* const (*probes)[2];  // group, key
	size_t n_probes;
};

inline void check(bool ok)
{
	if (!ok)
		std::abort();
}

inline std::string set(const format& f, const char* ini, size_t n, size_t size)
{
	std::unique_ptr<char[]> out(new char[size]);
	const size_t k = f.set(ini, n, f.group, f.keys, f.values, 2, out.get(), size);
	check(k <= size);
	return std::string(out.get(), k);
}

// The value the format's reader reads, or "(none)".
inline std::string value(
	const format& f, const std::string& ini, const char* group, const char* key)
{
	char out[64];
	if (!f.read(ini.data(), ini.size(), group, key, out, sizeof out))
		return "(none)";
	return out;
}

inline int run(const format& f, const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// The first byte is the output's room beyond the file's size; the file
	// is the rest, on the heap at its exact size.
	const size_t room = data[0];
	const size_t n = size - 1;
	std::unique_ptr<char[]> ini(new char[n]);
	std::memcpy(ini.get(), data + 1, n);
	const std::string out = set(f, ini.get(), n, n + room);
	if (out.empty())
		return 0;
	for (int i = 0; i < 2; ++i)
		check(value(f, out, f.group, f.keys[i]) == f.values[i]);
	const std::string in(ini.get(), n);
	for (size_t i = 0; i < f.n_probes; ++i) {
		const char* const* p = f.probes[i];
		check(value(f, out, p[0], p[1]) == value(f, in, p[0], p[1]));
	}
	check(set(f, out.data(), out.size(), out.size() + 64) == out);
	return 0;
}

}  // namespace ini_fuzz

#endif
