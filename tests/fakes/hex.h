#ifndef TYPRA_TESTS_FAKES_HEX_H
#define TYPRA_TESTS_FAKES_HEX_H

#include <cstdint>
#include <string>
#include <vector>

// Bytes written as hex digits, two to a byte.
inline std::vector<uint8_t> hex(const char* s)
{
	std::vector<uint8_t> out;
	for (; s[0] && s[1]; s += 2)
		out.push_back(static_cast<uint8_t>(std::stoi(std::string(s, 2), nullptr, 16)));
	return out;
}

#endif
