#ifndef TYPRA_LINUX_TARGETS_SWAY_JSON_H
#define TYPRA_LINUX_TARGETS_SWAY_JSON_H

#include <stddef.h>

namespace typra {

// A cursor over JSON text: just enough to walk sway's replies. Each call
// skips the blanks before what it reads.
class json_cursor {
public:
	json_cursor(const char* text, size_t len) : p_(text), end_(text + len) {}
	bool eat(char c);
	// A string, unescaped and cut to size into out (when not null).
	bool string(char* out, size_t size);
	bool literal(const char* word);
	// A whole number, no larger than a million either way.
	bool integer(long& out);
	// Any value, skipped: a container to its matching close, strings whole.
	bool skip();
	// An object, member() reading each value after its key: false when the
	// text is no object or member() could not read a value.
	using reader = bool (*)(json_cursor& in, const char* key, void* context);
	bool object(reader member, void* context);
	bool done();

private:
	void space();
	const char* p_;
	const char* end_;
};

}  // namespace typra

#endif
