#ifndef TYPRA_LINUX_IO_REWRITE_H
#define TYPRA_LINUX_IO_REWRITE_H

#include <stddef.h>
#include <stdint.h>

#include "linux/io/rewriteio.h"

namespace typra {

// How the file's own writers keep each other out while they write it.
enum class lock_style : uint8_t {
	none,            // none shared (rc.xml, desktop.conf): a change meanwhile is noticed
	qlockfile,       // FILE.lock as Qt's QLockFile takes it, beside the path as
			 // given even when that is a link (QSettings)
	qlockfile_real,  // the same beside the file a link leads to (KConfig)
};

// What a store does to its file's text.
class file_edit {
public:
	// The new text from the old one (exists false: no file yet, n 0) into
	// out: its length, or 0 with the reason in why when the old text can't
	// be edited (its reader would not read it; out too small).
	virtual size_t edit(const char* old, size_t n, bool exists, char* out, size_t size,
		char* why, size_t why_size) = 0;
	// Whether text, read back after the write, holds the change; else what
	// it lacks into why, as "[Keyboard] delay=500".
	virtual bool holds(const char* text, size_t n, char* why, size_t why_size) = 0;

protected:
	~file_edit() = default;
};

// The largest file rewrite() reads; a job's own bound may be smaller.
constexpr size_t rewrite_most = 262144;
// Times the file may change under typra before it is left alone.
constexpr int rewrite_tries = 3;
// The longest wait for a lock another program holds (within the run's budget).
constexpr int lock_wait_ms = 1500;

struct rewrite_job {
	const char* path;  // absolute
	lock_style lock;
	size_t most;  // the largest file the store reads, at most rewrite_most
};

// How it went. detail holds one line for each but done.
enum class rewritten : uint8_t {
	done,        // the file holds the change, written now or already there
	refused,     // the edit refused the old text: "PATH WHY"
	unreadable,  // the file there can't be read (too large, not regular, EACCES)
	readonly,    // typra's user may not write it: the user made it read-only
	foreign,     // a link to another owner's file, or an owner, group or ACL
		     // that typra can't give the new file
	locked,      // another program held its lock all the wait: which one
	changed,     // it changed under typra each of rewrite_tries times
	failed,      // a step of the write failed: the file as it was
	unsure,      // written but not read back: it may have changed
	not_hold,    // written, and read back without the change
};

// Reads job.path, edits it, writes the whole new text at once and reads it
// back. The write: a temporary file in the same folder (O_EXCL, 0600 until
// done), synced, given the old file's owner, group, mode and ACL, renamed
// over it, the folder synced; SIGINT, SIGTERM and SIGHUP held meanwhile, and
// the temporary file and the lock gone on every path. A link is followed
// only to a file of the link's owner (root's links always); a missing
// folder is made 0700, owned as the folder above it. job.path as given
// starts each line in detail. But for done, unsure and not_hold, the file
// is as it was.
rewritten rewrite(
	const rewrite_job& job, file_edit& edit, char* detail, size_t size, rewrite_io& io);
rewritten rewrite(const rewrite_job& job, file_edit& edit, char* detail, size_t size);

}  // namespace typra

#endif
