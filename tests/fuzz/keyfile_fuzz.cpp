// LXDE's desktop.conf edit on arbitrary files and output sizes: nothing
// written past the output; what it writes reads back as the two values set,
// keeps the value of every other key probed, and setting them again changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "linux/targets/lxde/keyfile.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

const char* const keys[] = {"Delay", "Interval"};
const char* const values[] = {"500", "33"};

std::string set(const char* ini, size_t n, size_t size)
{
	std::unique_ptr<char[]> out(new char[size]);
	const size_t k = typra::keyfileset(ini, n, "Keyboard", keys, values, 2, out.get(), size);
	check(k <= size);
	return std::string(out.get(), k);
}

// The value GKeyFile reads, or "(none)".
std::string value(const std::string& ini, const char* group, const char* key)
{
	char out[64];
	if (!typra::keyfilevalue(ini.data(), ini.size(), group, key, out, sizeof out))
		return "(none)";
	return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// The first byte is the output's room beyond the file's size; the file
	// is the rest, on the heap at its exact size.
	const size_t room = data[0];
	const size_t n = size - 1;
	std::unique_ptr<char[]> ini(new char[n]);
	std::memcpy(ini.get(), data + 1, n);
	const std::string out = set(ini.get(), n, n + room);
	if (out.empty())
		return 0;
	for (int i = 0; i < 2; ++i)
		check(value(out, "Keyboard", keys[i]) == values[i]);
	const std::string in(ini.get(), n);
	const char* const probes[][2] = {{"Keyboard", "Beep"}, {"Session", "a"}, {"Mouse", "a"},
		{"Keyboard", "delay"}, {"keyboard", "Delay"}, {"Session", "Delay"}};
	for (const auto& p : probes)
		check(value(out, p[0], p[1]) == value(in, p[0], p[1]));
	check(set(out.data(), out.size(), out.size() + 64) == out);
	return 0;
}
