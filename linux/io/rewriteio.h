#ifndef TYPRA_LINUX_IO_REWRITEIO_H
#define TYPRA_LINUX_IO_REWRITEIO_H

#include <stddef.h>

namespace typra {

// The steps a test puts itself between.
class rewriteio {
public:
	// Just before the new file is renamed over the old one.
	virtual void beforerename(const char* path) = 0;
	// The file read back after the rename: readfile()'s.
	virtual int readback(const char* path, void* buf, size_t size, size_t& n) = 0;

protected:
	~rewriteio() = default;
};

class systemrewrite final : public rewriteio {
public:
	void beforerename(const char* path) override;
	int readback(const char* path, void* buf, size_t size, size_t& n) override;
};

}  // namespace typra

#endif
