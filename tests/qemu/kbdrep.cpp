// Test helper inside the QEMU guest, run as root:
//   kbdrep get                      prints the repeat in force: DELAY/PERIOD
//   kbdrep set DELAY PERIOD         sets it
//   kbdrep setcap FILE              grants FILE cap_sys_tty_config (+ep)
//   kbdrep as UID [-t TTY] [-a] PROGRAM ARGS...
//       runs PROGRAM as UID in a session of its own; with -t, TTY is its
//       controlling terminal and standard input; with -a, it holds
//       CAP_SYS_TTY_CONFIG as an ambient capability.
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int fail(const char* what)
{
	std::perror(what);
	return 2;
}

int repeat(int delay, int period)
{
	const int fd = open("/dev/tty0", O_RDWR | O_NOCTTY);
	if (fd < 0)
		return fail("/dev/tty0");
	kbd_repeat r{delay, period};  // 0/0 changes nothing and reads back
	if (ioctl(fd, KDKBDREP, &r) < 0)
		return fail("KDKBDREP");
	std::printf("%d/%d\n", r.delay, r.period);
	return 0;
}

int setcap(const char* file)
{
	vfs_cap_data cap{};
	cap.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
	cap.data[0].permitted = 1u << CAP_SYS_TTY_CONFIG;
	if (setxattr(file, "security.capability", &cap, XATTR_CAPS_SZ_2, 0) < 0)
		return fail("setxattr");
	return 0;
}

bool capsets(bool ambient)
{
	__user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[2]{};
	if (ambient) {
		data[0].permitted = data[0].inheritable = 1u << CAP_SYS_TTY_CONFIG;
		data[0].effective = data[0].permitted;
	}
	if (syscall(SYS_capset, &head, data) < 0)
		return false;
	return !ambient ||
	       prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_TTY_CONFIG, 0, 0) == 0;
}

int as(int argc, char** argv)
{
	const uid_t uid = static_cast<uid_t>(std::atoi(argv[2]));
	const char* tty = nullptr;
	bool ambient = false;
	int i = 3;
	for (; i < argc && argv[i][0] == '-'; ++i) {
		if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc)
			tty = argv[++i];
		else if (std::strcmp(argv[i], "-a") == 0)
			ambient = true;
	}
	if (i >= argc)
		return 2;
	if (setsid() < 0)
		return fail("setsid");
	if (tty) {
		const int fd = open(tty, O_RDWR);
		if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) < 0 || fchown(fd, uid, uid) < 0)
			return fail(tty);
		dup2(fd, 0);
		close(fd);
	}
	if (ambient && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) < 0)
		return fail("keepcaps");
	if (setgroups(0, nullptr) < 0 || setgid(uid) < 0 || setuid(uid) < 0)
		return fail("setuid");
	if (!capsets(ambient))
		return fail("capabilities");
	execv(argv[i], argv + i);
	return fail(argv[i]);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc == 2 && std::strcmp(argv[1], "get") == 0)
		return repeat(0, 0);
	if (argc == 4 && std::strcmp(argv[1], "set") == 0)
		return repeat(std::atoi(argv[2]), std::atoi(argv[3]));
	if (argc == 3 && std::strcmp(argv[1], "setcap") == 0)
		return setcap(argv[2]);
	if (argc >= 4 && std::strcmp(argv[1], "as") == 0)
		return as(argc, argv);
	std::fputs("usage: kbdrep get | set DELAY PERIOD | setcap FILE | as UID [-t TTY] [-a] "
		   "PROGRAM ARGS...\n",
		stderr);
	return 2;
}
