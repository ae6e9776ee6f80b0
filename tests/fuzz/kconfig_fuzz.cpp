// kconfigvalue against a model that splits the text into lines with
// std::string, on arbitrary files and output sizes (0 too): the last
// "RepeatRate = value" line of the [Keyboard] group, the value cut to fit,
// NUL-terminated, nothing written past the output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "linux/targets/kde/kde.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

std::string trim(const std::string& s, const char* left, const char* right)
{
	const size_t a = s.find_first_not_of(left);
	if (a == std::string::npos)
		return "";
	const size_t b = s.find_last_not_of(right);
	return b == std::string::npos || b < a ? "" : s.substr(a, b - a + 1);
}

// The value, or false when the group has no such key.
bool model(const std::string& ini, const std::string& group, const std::string& key,
	std::string& value)
{
	bool ingroup = false;
	bool found = false;
	size_t at = 0;
	while (at < ini.size()) {
		size_t eol = ini.find('\n', at);
		if (eol == std::string::npos)
			eol = ini.size();
		// Spaces and tabs around the line, and a CR before its end.
		const std::string line = trim(ini.substr(at, eol - at), " \t", " \t\r");
		at = eol + 1;
		if (!line.empty() && line[0] == '[') {
			ingroup = line == "[" + group + "]";
			continue;
		}
		const size_t eq = line.find('=');
		if (!ingroup || eq == std::string::npos)
			continue;
		if (trim(line.substr(0, eq), "", " \t") != key)
			continue;
		value = trim(line.substr(eq + 1), " \t", " \t\r");
		found = true;
	}
	return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// The first byte is the output's size; the file is the rest, on the
	// heap at its exact size, as is the output.
	const size_t outsize = data[0] % 40;
	const size_t n = size - 1;
	std::unique_ptr<char[]> ini(new char[n]);
	std::memcpy(ini.get(), data + 1, n);
	std::unique_ptr<char[]> out(new char[outsize]);
	std::memset(out.get(), 'x', outsize);

	const char* const group = "Keyboard";
	const char* const key = "RepeatRate";
	const bool found = typra::kconfigvalue(ini.get(), n, group, key, out.get(), outsize);
	std::string want;
	check(found == model(std::string(ini.get(), n), group, key, want));
	if (found && outsize > 0) {
		const size_t len = strnlen(out.get(), outsize);
		check(len < outsize);
		// A NUL in the value ends it as C sees it.
		const size_t nul = want.find('\0');
		if (nul != std::string::npos)
			want.resize(nul);
		check(std::string(out.get(), len) == want.substr(0, outsize - 1));
	}
	return 0;
}
