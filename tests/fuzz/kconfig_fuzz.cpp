// kcminputrc's editor on arbitrary files: the edit reads back (typra's
// reader, as KConfig reads) as the three values, a second edit changes
// nothing, and every other key of [Keyboard] and of another group reads as
// before. The reader never writes past its output, of any size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "linux/targets/kde/kconfig.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
const char* const values[] = {"500", "30", "repeat"};

// What the reader gives, "-" for none.
std::string read(const char* ini, size_t n, const char* group, const char* key)
{
	char out[128];
	return typra::kconfig_value(ini, n, group, key, out, sizeof out) ? std::string(out) : "-";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// The first byte is the reader's output size; the file is the rest, on
	// the heap at its exact size.
	const size_t out_size = data[0] % 40;
	const size_t n = size - 1;
	std::unique_ptr<char[]> ini(new char[n]);
	std::memcpy(ini.get(), data + 1, n);
	std::unique_ptr<char[]> small(new char[out_size + 1]);
	char* const value = small.get();
	value[out_size] = 'x';
	if (typra::kconfig_value(ini.get(), n, "Keyboard", "RepeatRate", value, out_size) &&
		out_size > 0)
		check(strnlen(value, out_size) < out_size);
	check(value[out_size] == 'x');

	// Room for any edit: a line that sets a key (10 bytes at least) grows
	// by 6 at most ("repeat"), and the added lines take less than 256.
	const size_t room = 2 * n + 256;
	std::unique_ptr<char[]> out(new char[room]);
	const typra::kconfig_edit e =
		typra::kconfig_set(ini.get(), n, "Keyboard", keys, values, 3, out.get(), room);
	if (e.locked != typra::kconfig_lock::none) {
		check(e.n == 0);
		return 0;
	}
	check(e.n > 0);
	// One byte short, the edit says it doesn't fit and writes none past.
	std::unique_ptr<char[]> tight(new char[e.n]);
	char* const short_out = tight.get();
	short_out[e.n - 1] = 'x';
	const typra::kconfig_edit t =
		typra::kconfig_set(ini.get(), n, "Keyboard", keys, values, 3, short_out, e.n - 1);
	check(t.n == 0 && t.locked == typra::kconfig_lock::none && short_out[e.n - 1] == 'x');
	for (size_t i = 0; i < 3; ++i)
		check(read(out.get(), e.n, "Keyboard", keys[i]) == values[i]);
	const char* const others[][2] = {{"Keyboard", "NumLock"}, {"Keyboard", "RepeatRate[de]"},
		{"Mouse", "RepeatRate"}, {"", "RepeatRate"}};
	for (const auto& o : others)
		check(read(out.get(), e.n, o[0], o[1]) == read(ini.get(), n, o[0], o[1]));
	std::unique_ptr<char[]> again(new char[e.n + 256]);
	const typra::kconfig_edit a = typra::kconfig_set(
		out.get(), e.n, "Keyboard", keys, values, 3, again.get(), e.n + 256);
	check(a.n == e.n && std::memcmp(again.get(), out.get(), e.n) == 0);
	return 0;
}
