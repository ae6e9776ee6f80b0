/*
 * Builds and reads i3-ipc headers in the caller's buffers; sending and receiving are left to the
 * caller.
 */
#include "linux/targets/sway/i3ipc.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

const char i3_magic[] = {'i', '3', '-', 'i', 'p', 'c'};

}  // namespace

size_t i3_frame(uint32_t type, const char* payload, size_t len, char* out, size_t size)
{
	// Testing size against 14 first keeps the subtraction from wrapping: size 20 takes a 6-byte
	// payload, not 7.
	if (len > UINT32_MAX || size < i3_header_size || len > size - i3_header_size)
		return 0;
	const uint32_t length = static_cast<uint32_t>(len);
	memcpy(out, i3_magic, sizeof i3_magic);
	memcpy(out + 6, &length, 4);
	memcpy(out + 10, &type, 4);
	memcpy(out + i3_header_size, payload, len);
	return i3_header_size + len;
}

bool i3_header(const char* in, uint32_t& len, uint32_t& type)
{
	// in must hold all 14 header bytes.
	if (memcmp(in, i3_magic, sizeof i3_magic) != 0)
		return false;
	memcpy(&len, in + 6, 4);
	memcpy(&type, in + 10, 4);
	return true;
}

}  // namespace typra
