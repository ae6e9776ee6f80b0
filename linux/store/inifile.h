#ifndef TYPRA_LINUX_STORE_INIFILE_H
#define TYPRA_LINUX_STORE_INIFILE_H

#include <stddef.h>

#include "linux/io/rewrite.h"
#include "linux/io/rewriteio.h"

namespace typra {

// As large a settings file as typra edits.
constexpr size_t inimost = 65536;

// A format's reader: key's value in group into value, false when it has none.
using inireader = bool (*)(const char* ini, size_t n, const char* group, const char* key,
	char* value, size_t size);

// The keys typra sets in one group of a settings file, and how the format
// writes a line ("=" or " = ") in the read-back's hint.
struct inikeys {
	const char* group;
	const char* const* keys;
	size_t n;
	const char* equals;
	inireader read;
};

// An edit of those keys to values; the read-back is the format's reader's.
class iniedit : public fileedit {
public:
	iniedit(const inikeys& keys, const char* const* values) : keys_(keys), values_(values) {}
	bool holds(const char* ini, size_t n, char* why, size_t whysize) override;

protected:
	~iniedit() = default;
	// made, with the reason in why when it is 0 (out too small).
	static size_t sized(size_t made, char* why, size_t whysize);

	const inikeys& keys_;
	const char* const* values_;
};

// The edit through rewrite() on job.path, found with error where (0: none);
// true when the file holds it. Else the cause in detail, later after it.
bool iniwrite(int where, const rewritejob& job, fileedit& edit, rewriteio& io, const char* later,
	char* detail, size_t size);

}  // namespace typra

#endif
