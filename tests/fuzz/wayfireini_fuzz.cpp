// wayfire.ini's edit, read back as wf-config reads it.
#include <cstddef>
#include <cstdint>

#include "linux/targets/wayfire/wayfireini.h"
#include "tests/fuzz/inifuzz.h"

namespace {

const char* const keys[] = {"kb_repeat_delay", "kb_repeat_rate"};
const char* const values[] = {"500", "30"};
// {"input", "kb_repeat"} is a prefix of both edited keys, so an edit that matched only a key's
// start would change it and abort.
const char* const probes[][2] = {{"input", "xkb_layout"}, {"core", "a"}, {"cube", "a"},
	{"input", "kb_repeat"}, {"Input", "kb_repeat_rate"}, {"core", "kb_repeat_rate"}};
const ini_fuzz::format format = {typra::wayfire_set, typra::wayfire_value, "input", keys, values,
	probes, sizeof probes / sizeof probes[0]};

}  // namespace

// A failed check aborts; 0 also covers empty input and an edit that wrote nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return ini_fuzz::run(format, data, size);
}
