#ifndef TYPRA_TEXT_TEXT_H
#define TYPRA_TEXT_TEXT_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// Builds a NUL-terminated text in a fixed buffer, cut to fit.
class text {
public:
	text(char* buf, size_t size) : buf_(buf), size_(size)
	{
		if (size_)
			buf_[0] = '\0';
	}
	void add(const char* s);
	// s as one clean line: a control character (an escape, C1), a line or
	// paragraph separator, a bidirectional mark or bytes that aren't UTF-8
	// become '?', and a tab, line feed or carriage return a blank. For text
	// from outside: names, errors, paths.
	void clean(const char* s);
	void number(unsigned v);
	void hex_byte(uint8_t b);  // two lower-case digits
	size_t used() const { return used_; }
	bool full() const { return used_ + 1 >= size_; }  // cut, or just fits
	bool cut() const { return cut_; }                 // something did not fit

private:
	void put(const char* s, size_t n);
	char* buf_;
	size_t size_;
	size_t used_ = 0;
	bool cut_ = false;
};

// s into out, cut to size and NUL-terminated.
void copy(char* out, size_t size, const char* s);

// v in decimal into out, cut to size and NUL-terminated.
void decimal(char* out, size_t size, unsigned v);

// A hex digit's value, either case; -1 for anything else.
int hex_digit(char c);

// The value of two hex digits; 0 for anything else.
unsigned hex_value(const char* two);

}  // namespace typra

#endif
