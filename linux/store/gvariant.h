#ifndef TYPRA_LINUX_STORE_GVARIANT_H
#define TYPRA_LINUX_STORE_GVARIANT_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// GVariant's framing offsets take the fewest bytes that can address the
// whole container, offsets included (GVariant serialization, "Framing
// Offsets").
size_t offset_size(size_t body, size_t count);

// GVariant's little-endian serialization into a fixed buffer; used() counts
// on past the end so the caller sees that it didn't fit.
class gvariant_writer {
public:
	gvariant_writer(uint8_t* buf, size_t size) : buf_(buf), size_(size) {}
	void byte(uint8_t b)
	{
		if (used_ < size_)
			buf_[used_] = b;
		++used_;
	}
	// Pads to a multiple of n counted from the container's start.
	void align(size_t from, size_t n)
	{
		while ((used_ - from) % n)
			byte(0);
	}
	void offset(size_t v, size_t width)
	{
		for (size_t i = 0; i < width; ++i)
			byte(static_cast<uint8_t>(v >> (8 * i)));
	}
	size_t used() const { return used_; }
	bool ok() const { return used_ <= size_; }

private:
	uint8_t* buf_;
	size_t size_;
	size_t used_ = 0;
};

}  // namespace typra

#endif
