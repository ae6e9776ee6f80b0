#ifndef TYPRA_LINUX_STORE_INIFILE_H
#define TYPRA_LINUX_STORE_INIFILE_H

#include <stddef.h>

#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"

namespace typra {

// As large a settings file as typra edits.
constexpr size_t ini_most = 65536;

// A format's reader: key's value in group into value, false when it has none.
using ini_reader = bool (*)(
	const char* ini, size_t n, const char* group, const char* key, char* value, size_t size);

// The keys typra sets in one group of a settings file, and how the format
// writes a line ("=" or " = ") in the read-back's hint.
struct ini_keys {
	const char* group;
	const char* const* keys;
	size_t n;
	const char* equals;
	ini_reader read;
};

// Whether ini holds values at keys, as the format's reader reads it; else
// the line it lacks into why, as "[Keyboard] delay=500".
bool ini_holds(const ini_keys& keys, const char* const* values, const char* ini, size_t n,
	char* why, size_t why_size);

// made, with the reason in why when it is 0 (out too small).
size_t ini_sized(size_t made, char* why, size_t why_size);

// Bytes into a fixed buffer: done() is their length, 0 once any did not fit.
class ini_builder {
public:
	ini_builder(char* out, size_t size) : out_(out), size_(size) {}
	void put(const char* p, size_t n);
	void put(const char* s);
	void span(const char* a, const char* b) { put(a, static_cast<size_t>(b - a)); }
	size_t done() const { return over_ ? 0 : used_; }

private:
	char* out_;
	size_t size_;
	size_t used_ = 0;
	bool over_ = false;
};

// A line "key" equals "value" ending for each of the keys have lacks.
void ini_missing(ini_builder& b, const char* const* keys, const char* const* values, size_t count,
	const bool* have, const char* equals, const char* ending);

// The edit through rewrite() on job.path, found with error where (0: none);
// true when the file holds it. Else the cause in detail, later after it.
bool ini_write(int where, const rewrite_job& job, file_edit& edit, rewrite_io& io,
	const char* later, char* detail, size_t size);

}  // namespace typra

#endif
