#ifndef TYPRA_LINUX_IO_REWRITEIO_H
#define TYPRA_LINUX_IO_REWRITEIO_H

#include <stddef.h>

namespace typra {

// The steps a test puts itself between.
class rewrite_io {
public:
	// Just before the new file is renamed over the old one.
	virtual void before_rename(const char* path) = 0;
	// The file read back after the rename: read_file()'s.
	virtual int read_back(const char* path, void* buf, size_t size, size_t& n) = 0;

protected:
	~rewrite_io() = default;
};

class system_rewrite final : public rewrite_io {
public:
	void before_rename(const char* path) override;
	int read_back(const char* path, void* buf, size_t size, size_t& n) override;
};

}  // namespace typra

#endif
