// Test helper inside the QEMU guest, run as root:
//   kbdrep get                      prints the repeat in force: DELAY/PERIOD
//   kbdrep set DELAY PERIOD         sets it
//   kbdrep setcap FILE              grants FILE cap_sys_tty_config (+ep)
//   kbdrep as UID [-t TTY] [-a] [-n] PROGRAM ARGS...
//       runs PROGRAM as UID in a session of its own; with -t, TTY is its
//       controlling terminal and standard input; with -a, it holds
//       CAP_SYS_TTY_CONFIG as an ambient capability; with -n, the capability
//       is gone from the bounding set (root in a container).
//   kbdrep mode text|graphics       puts the console in front in that mode
//                                   (KDSETMODE), as an X server or a
//                                   compositor does for its own
//   kbdrep keyboards                each keyboard's repeat (EVIOCGREP), in
//                                   event device order: "DELAY/PERIOD ..."
//   kbdrep devices                  their event devices, one a line
//   kbdrep grab DEVICE              holds the device to itself (EVIOCGRAB),
//                                   says "grabbed", waits to be killed
//   kbdrep time DEVICE MS           asks the host to hold a key for MS ms
//       ("qemu-hold MS" on standard error) and times its repeats:
//       prints "FIRST PERIOD COUNT", the first repeat after the press and
//       the mean period in microseconds, and the number of repeats.
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <poll.h>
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

int mode(const char* name)
{
	const bool graphics = std::strcmp(name, "graphics") == 0;
	if (!graphics && std::strcmp(name, "text") != 0)
		return 2;
	const int fd = open("/dev/tty0", O_RDWR | O_NOCTTY);
	if (fd < 0)
		return fail("/dev/tty0");
	if (ioctl(fd, KDSETMODE, graphics ? KD_GRAPHICS : KD_TEXT) < 0)
		return fail("KDSETMODE");
	close(fd);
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

bool cap_sets(bool ambient)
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

bool has_key_repeat(int fd)
{
	unsigned long bits = 0;
	return ioctl(fd, EVIOCGBIT(0, sizeof bits), &bits) >= 0 && (bits >> EV_REP & 1) != 0;
}

// Every event device of a keyboard the input core repeats for, in order.
int keyboards(bool values)
{
	const char* sep = "";
	for (int i = 0; i < 32; ++i) {
		char path[32];
		std::snprintf(path, sizeof path, "/dev/input/event%d", i);
		const int fd = open(path, O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			continue;
		unsigned rep[2] = {0, 0};
		if (has_key_repeat(fd) && ioctl(fd, EVIOCGREP, rep) >= 0) {
			if (values)
				std::printf("%s%u/%u", sep, rep[0], rep[1]);
			else
				std::printf("%s\n", path);
			sep = " ";
		}
		close(fd);
	}
	if (values)
		std::printf("\n");
	return 0;
}

int grab(const char* device)
{
	const int fd = open(device, O_RDONLY | O_CLOEXEC);
	if (fd < 0 || ioctl(fd, EVIOCGRAB, 1) < 0)
		return fail(device);
	std::printf("grabbed\n");
	std::fflush(stdout);
	pause();
	return 0;
}

long long micros(const input_event& e)
{
	return static_cast<long long>(e.input_event_sec) * 1000000 + e.input_event_usec;
}

int time_repeats(const char* device, int hold_ms)
{
	const int fd = open(device, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return fail(device);
	std::fprintf(stderr, "qemu-hold %d\n", hold_ms);
	long long press = -1, first = -1, last = -1;
	int count = 0;
	pollfd p{fd, POLLIN, 0};
	while (poll(&p, 1, 10000) > 0) {  // the host answers within seconds
		input_event e{};
		if (read(fd, &e, sizeof e) != static_cast<ssize_t>(sizeof e))
			return fail("read");
		if (e.type != EV_KEY)
			continue;
		if (e.value == 1 && press < 0) {
			press = micros(e);
		} else if (e.value == 2 && press >= 0) {
			last = micros(e);
			if (count++ == 0)
				first = last;
		} else if (e.value == 0 && press >= 0) {
			break;
		}
	}
	if (count < 2) {
		std::printf("no repeats timed (press %s, %d repeats)\n",
			press < 0 ? "none" : "seen", count);
		return 1;
	}
	std::printf("%lld %lld %d\n", first - press, (last - first) / (count - 1), count);
	return 0;
}

int as(int argc, char** argv)
{
	const uid_t uid = static_cast<uid_t>(std::atoi(argv[2]));
	const char* tty = nullptr;
	bool ambient = false, no_cap = false;
	int i = 3;
	for (; i < argc && argv[i][0] == '-'; ++i) {
		if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc)
			tty = argv[++i];
		else if (std::strcmp(argv[i], "-a") == 0)
			ambient = true;
		else if (std::strcmp(argv[i], "-n") == 0)
			no_cap = true;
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
	if (no_cap && prctl(PR_CAPBSET_DROP, CAP_SYS_TTY_CONFIG, 0, 0, 0) < 0)
		return fail("bounding set");
	if (ambient && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) < 0)
		return fail("keepcaps");
	if (setgroups(0, nullptr) < 0 || setgid(uid) < 0 || setuid(uid) < 0)
		return fail("setuid");
	if (!cap_sets(ambient))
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
	if (argc == 3 && std::strcmp(argv[1], "mode") == 0)
		return mode(argv[2]);
	if (argc >= 4 && std::strcmp(argv[1], "as") == 0)
		return as(argc, argv);
	if (argc == 2 && std::strcmp(argv[1], "keyboards") == 0)
		return keyboards(true);
	if (argc == 2 && std::strcmp(argv[1], "devices") == 0)
		return keyboards(false);
	if (argc == 3 && std::strcmp(argv[1], "grab") == 0)
		return grab(argv[2]);
	if (argc == 4 && std::strcmp(argv[1], "time") == 0)
		return time_repeats(argv[2], std::atoi(argv[3]));
	std::fputs(
		"usage: kbdrep get | set DELAY PERIOD | setcap FILE | mode text|graphics | as UID "
		"[-t TTY] [-a] [-n] PROGRAM ARGS... | keyboards | devices | grab DEVICE | time "
		"DEVICE MS\n",
		stderr);
	return 2;
}
