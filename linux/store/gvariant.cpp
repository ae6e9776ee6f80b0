/*
 * Tries the widths upward, since wider offsets themselves lengthen the container: 250 bytes with
 * six offsets already need two bytes each.
 */
#include "linux/store/gvariant.h"

#include <stddef.h>

namespace typra {

size_t offset_size(size_t body, size_t count)
{
	if (body + count <= 0xff)
		return 1;
	if (body + 2 * count <= 0xffff)
		return 2;
	return 4;
}

}  // namespace typra
