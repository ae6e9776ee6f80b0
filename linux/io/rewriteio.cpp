#include "linux/io/rewriteio.h"

#include <stddef.h>

#include "linux/io/userfile.h"

namespace typra {

void systemrewrite::beforerename(const char* /*path*/) {}

int systemrewrite::readback(const char* path, void* buf, size_t size, size_t& n)
{
	return readfile(path, buf, size, n);
}

}  // namespace typra
