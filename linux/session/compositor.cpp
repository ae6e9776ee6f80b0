/*
 * Builds the Wayland socket's path, asks io which process serves it and then what that process is
 * called; the first step that fails ends the lookup with its code.
 */
#include "linux/session/compositor.h"

#include <errno.h>
#include <string.h>

#include "linux/io/errors.h"
#include "linux/io/peerio.h"

namespace typra {

int wayland_socket(const char* runtime_dir, const char* display, char* path, size_t size)
{
	const bool absolute = display[0] == '/';
	if (!absolute && !runtime_dir)
		return no_runtime_dir;
	const size_t dir_len = absolute ? 0 : strlen(runtime_dir) + 1;
	const size_t len = strlen(display);
	// The 1 is for the NUL: /run/user/1000 and wayland-0 need 15 + 9 + 1 = 25 bytes.
	if (dir_len + len + 1 > size)
		return ENAMETOOLONG;
	if (!absolute) {
		memcpy(path, runtime_dir, dir_len - 1);
		path[dir_len - 1] = '/';
	}
	memcpy(path + dir_len, display, len + 1);
	return 0;
}

int find_compositor(peer_io& io, const char* runtime_dir, const char* display, char* name,
	size_t size, peer_cred* served)
{
	char path[108];  // sockaddr_un's sun_path
	const int error = wayland_socket(runtime_dir, display, path, sizeof path);
	if (error != 0)
		return error;
	peer_cred who{};
	const int failed = io.peer(path, who);
	if (failed != 0)
		return failed;
	if (served)
		*served = who;
	// Checked after served is filled, so the caller still learns the uid when no pid is visible.
	if (who.pid == 0)
		return no_pid;
	return io.comm(who.pid, name, size);
}

const char* why_no_compositor(int error)
{
	return error_text(error);
}

}  // namespace typra
