#ifndef TYPRA_LINUX_IO_REWRITEIOFAKE_H
#define TYPRA_LINUX_IO_REWRITEIOFAKE_H

#include <functional>
#include <string>

#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"

// The real files, with what a test puts before the rename and a read-back
// that can fail; each rename asked for is counted.
class fakerewrite final : public typra::rewriteio {
public:
	std::function<void(const std::string& path)> meanwhile;
	int renames = 0;
	int readerror = 0;

	void beforerename(const char* path) override
	{
		++renames;
		if (meanwhile)
			meanwhile(path);
	}
	int readback(const char* path, void* buf, size_t size, size_t& n) override
	{
		n = 0;
		return readerror ? readerror : typra::readfile(path, buf, size, n);
	}
};

#endif
