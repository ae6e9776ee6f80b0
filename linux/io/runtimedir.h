#ifndef TYPRA_LINUX_IO_RUNTIMEDIR_H
#define TYPRA_LINUX_IO_RUNTIMEDIR_H

namespace typra {

// What finding the user's runtime dir looks at.
class runtime_io {
public:
	// The variable's value; null when unset or empty.
	virtual const char* env(const char* name) = 0;
	// The user typra runs as (effective).
	virtual unsigned uid() = 0;
	// The owner of the directory dir into uid: 0, ENOTDIR, or errno.
	virtual int dir_owner(const char* dir, unsigned& uid) = 0;

protected:
	~runtime_io() = default;
};

// The owner of the directory dir into uid: 0, ENOTDIR, or errno.
int dir_owner(const char* dir, unsigned& uid);

// XDG_RUNTIME_DIR, else /run/user/UID when that is a directory of this
// user's (where pam_systemd makes it, and a shell from ssh may not be told);
// null when neither.
const char* runtime_dir(runtime_io& io);
const char* runtime_dir();

}  // namespace typra

#endif
