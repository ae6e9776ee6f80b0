// typra's KConfig reader and editor on a file, for the tests that hold
// them against KConfig's own reader.
//   kconfigtool read FILE KEY   the value of [Keyboard] KEY; status 1: none
//   kconfigtool set FILE        the edited text on stdout; status 2: immutable
#include <cstdio>
#include <cstring>

#include "linux/targets/kde/kconfig.h"

namespace {

char in[65536];
char out[65536 + 256];

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 3)
		return 64;
	FILE* f = std::fopen(argv[2], "rb");
	const size_t n = f ? std::fread(in, 1, sizeof in, f) : 0;
	if (f)
		std::fclose(f);
	if (std::strcmp(argv[1], "read") == 0 && argc == 4) {
		char value[256];
		if (!typra::kconfig_value(in, n, "Keyboard", argv[3], value, sizeof value))
			return 1;
		std::printf("%s\n", value);
		return 0;
	}
	const char* const keys[] = {"RepeatDelay", "RepeatRate", "KeyRepeat"};
	const char* const values[] = {"500", "30", "repeat"};
	const typra::kconfig_edit e =
		typra::kconfig_set(in, n, "Keyboard", keys, values, 3, out, sizeof out);
	if (e.locked != typra::kconfig_lock::none)
		return 2;
	std::fwrite(out, 1, e.n, stdout);
	return e.n > 0 ? 0 : 3;
}
