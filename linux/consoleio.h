#ifndef TYPRA_LINUX_CONSOLEIO_H
#define TYPRA_LINUX_CONSOLEIO_H

#include "linux/console.h"

namespace typra {

// The real console devices, tick and privileges.
class systemconsole final : public consoleio {
public:
	int open(const char* path) override;
	int setrepeat(int fd, repeat& r) override;
	void close(int fd) override;
	long tick() override;
	bool root() override;
	bool capable() override;
};

}  // namespace typra

#endif
