#ifndef TYPRA_LINUX_IO_FOLDER_H
#define TYPRA_LINUX_IO_FOLDER_H

#include <limits.h>
#include <sys/types.h>

namespace typra {

// The folder that holds a user's file, reached from / one name at a time,
// never through a symbolic link to what another user owns: a link is
// followed only when its target belongs to the link's owner (or root owns
// the link). The file is then opened in it by name, O_NOFOLLOW, so that a
// link put there after the walk is refused rather than followed.
struct folder {
	int fd = -1;                   // the folder, open for reading
	char name[NAME_MAX + 1] = "";  // the file's name in it
	uid_t uid = 0;                 // the folder's owner and group
	gid_t gid = 0;
	bool link = false;  // the path named a link to the file
	folder() = default;
	~folder();
	folder(const folder&) = delete;
	folder& operator=(const folder&) = delete;
};

// Where the file at the absolute path lives: 0, foreign_link, not_absolute,
// ENOENT for a missing folder (or, with make, each made 0700 as the owner
// of the one above), or errno. A final link whose target is missing is the path's own
// name: writing there replaces the link. With follow false, a final link is
// not followed either: its own folder and name.
int open_folder(const char* path, bool make, folder& f, bool follow = true);

}  // namespace typra

#endif
