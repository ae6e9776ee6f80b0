// LXDE's desktop.conf edit, read back as GKeyFile reads it.
#include <cstddef>
#include <cstdint>

#include "linux/targets/lxde/keyfile.h"
#include "tests/fuzz/inifuzz.h"

namespace {

// Paired by index with values; ini_fuzz::set passes a count of 2, so both need two entries.
const char* const keys[] = {"Delay", "Interval"};
const char* const values[] = {"500", "33"};
// Leave the edited pairs out: run aborts when a probe's value changes. {"Session", "Delay"}
// catches an edit outside its group.
const char* const probes[][2] = {{"Keyboard", "Beep"}, {"Session", "a"}, {"Mouse", "a"},
	{"Keyboard", "delay"}, {"keyboard", "Delay"}, {"Session", "Delay"}};
const ini_fuzz::format format = {typra::keyfile_set, typra::keyfile_value, "Keyboard", keys, values,
	probes, sizeof probes / sizeof probes[0]};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return ini_fuzz::run(format, data, size);
}
