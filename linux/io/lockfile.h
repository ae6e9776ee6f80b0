#ifndef TYPRA_LINUX_IO_LOCKFILE_H
#define TYPRA_LINUX_IO_LOCKFILE_H

#include <limits.h>
#include <sys/types.h>

namespace typra {

// Who holds a lock, as its file gives them.
struct lock_holder {
	long long pid;
	char name[64];
};

// FILE.lock taken as Qt's QLockFile takes it, so that QSettings and KConfig
// wait for typra and typra for them: made with O_CREAT|O_EXCL in the file's
// folder, holding five lines (pid, program name, host name, machine id,
// boot id) and flock()ed while held. Released by its destructor.
class lockfile {
public:
	lockfile() = default;
	~lockfile();
	lockfile(const lockfile&) = delete;
	lockfile& operator=(const lockfile&) = delete;

	// One try at name's lock in the folder dir, the lock then owned by
	// uid:gid (as root, the folder's owner): 0 taken; EEXIST held by a
	// live holder (who); errno. A stale lock is taken over.
	int take(int dir, const char* name, uid_t uid, gid_t gid, lock_holder& who);
	void release();

private:
	int dir_ = -1;
	int fd_ = -1;
	char name_[NAME_MAX + 1] = "";
};

// Whether a lock's text names a holder gone as QLockFile judges it: its
// pid not running on this host and boot, or running under another name;
// or, when it names no holder typra can check, older than Qt's 30 s.
// text: the lock's bytes; age_ms how old its file is.
bool stale_lock(const char* text, size_t n, long long age_ms, lock_holder& who);

}  // namespace typra

#endif
