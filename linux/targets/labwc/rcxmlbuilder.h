#ifndef TYPRA_LINUX_TARGETS_LABWC_RCXMLBUILDER_H
#define TYPRA_LINUX_TARGETS_LABWC_RCXMLBUILDER_H

#include <stddef.h>

namespace typra {

// The edited file, built from pieces of the old one and new text into a
// fixed buffer; over() once a piece didn't fit.
class rcxml_builder {
public:
	rcxml_builder(char* out, size_t size) : out_(out), size_(size) {}
	void add(const char* p, size_t n);
	void add(const char* s);
	void number(int v);
	size_t used() const { return used_; }
	bool over() const { return over_; }

private:
	char* out_;
	size_t size_;
	size_t used_ = 0;
	bool over_ = false;
};

}  // namespace typra

#endif
