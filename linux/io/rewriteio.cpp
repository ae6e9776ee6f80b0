/*
 * The real-file rewrite_io: nothing happens before the rename, and reading back is plain
 * read_file().
 */
#include "linux/io/rewriteio.h"

#include <stddef.h>

#include "linux/io/userfile.h"

namespace typra {

void system_rewrite::before_rename(const char* /*path*/) {}

int system_rewrite::read_back(const char* path, void* buf, size_t size, size_t& n)
{
	return read_file(path, buf, size, n);
}

}  // namespace typra
