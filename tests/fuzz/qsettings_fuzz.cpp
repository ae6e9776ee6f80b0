// LXQt's session.conf edit, read back as QSettings reads it.
#include <cstddef>
#include <cstdint>

#include "linux/targets/lxqt/qsettings.h"
#include "tests/fuzz/inifuzz.h"

namespace {

const char* const keys[] = {"delay", "interval"};
// run compares these as text with what the reader gives, so 500 read back as 0500 would abort.
const char* const values[] = {"500", "33"};
// {"Keyboard", "Delay"} and {"keyboard", "delay"} differ from an edited pair only in case, so
// their values must survive the edit.
const char* const probes[][2] = {{"Keyboard", "beep"}, {"General", "a"}, {"Mouse", "a"},
	{"Keyboard", "Delay"}, {"keyboard", "delay"}, {"General", "delay"}};
const ini_fuzz::format format = {typra::qsettings_set, typra::qsettings_value, "Keyboard", keys,
	values, probes, sizeof probes / sizeof probes[0]};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return ini_fuzz::run(format, data, size);
}
