// A QLockFile's text as another program left it, with any age: the holder's
// name always ends inside its buffer, and a text that names no pid is
// judged by its age alone, as Qt does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "linux/io/lockfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	const long long age = data[0] & 1 ? 40000 : 0;
	const char* text = reinterpret_cast<const char*>(data + 1);
	const size_t n = size - 1;
	typra::lock_holder who{};
	const bool stale = typra::stale_lock(text, n, age, who);
	if (memchr(who.name, '\0', sizeof who.name) == nullptr)
		abort();
	size_t digits = 0;
	while (digits < n && text[digits] >= '0' && text[digits] <= '9')
		++digits;
	const bool no_pid = digits == 0 || (digits < n && text[digits] != '\n');
	if (no_pid && stale != (age > 30000))
		abort();
	return 0;
}
