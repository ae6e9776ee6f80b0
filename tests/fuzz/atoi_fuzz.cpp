// typra::atoi against a model that does the arithmetic exactly, on a
// big number in 16-bit limbs, and reduces only at the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/atoi.h"

namespace {

int16_t model(const std::string& text)
{
	static const std::string space = " \t\n\v\f\r";
	size_t at = 0;
	while (at < text.size() && space.find(text[at]) != std::string::npos)
		++at;
	bool negative = false;
	if (at < text.size() && (text[at] == '+' || text[at] == '-'))
		negative = text[at++] == '-';
	std::vector<uint32_t> limbs{0};  // base 2^16, least significant first
	for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
		uint32_t carry = static_cast<uint32_t>(text[at] - '0');
		for (uint32_t& limb : limbs) {
			const uint32_t v = limb * 10 + carry;
			limb = v & 0xFFFF;
			carry = v >> 16;
		}
		if (carry)
			limbs.push_back(carry);
	}
	// The value mod 2^32 keeps the low two limbs; mod 2^16, the lowest.
	uint32_t low = limbs[0];
	if (negative)
		low = (0x10000 - low) & 0xFFFF;
	return static_cast<int16_t>(static_cast<uint16_t>(low));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The argument is a C string: it ends at the first NUL.
	const std::string text(reinterpret_cast<const char*>(data),
		strnlen(reinterpret_cast<const char*>(data), size));
	if (typra::atoi(text.c_str()) != model(text))
		std::abort();
	return 0;
}
