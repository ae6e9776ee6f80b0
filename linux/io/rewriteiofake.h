#ifndef TYPRA_LINUX_IO_REWRITEIOFAKE_H
#define TYPRA_LINUX_IO_REWRITEIOFAKE_H

#include <functional>
#include <string>

#include "linux/io/rewriteio.h"
#include "linux/io/userfile.h"

// The real files, with what a test puts before the rename and a read-back
// that can fail; each rename asked for is counted.
class fake_rewrite final : public typra::rewrite_io {
public:
	std::function<void(const std::string& path)> meanwhile;
	int renames = 0;
	int read_error = 0;

	void before_rename(const char* path) override
	{
		++renames;
		if (meanwhile)
			meanwhile(path);
	}
	int read_back(const char* path, void* buf, size_t size, size_t& n) override
	{
		n = 0;
		return read_error ? read_error : typra::read_file(path, buf, size, n);
	}
};

#endif
