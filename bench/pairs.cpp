// Times two commands in pairs, each run checked: before every timed run
// RESET (a shell line, untimed) puts other values in place; the command is
// started directly, standard output on /dev/null and standard error kept;
// after it, its standard error must be empty and CHECK (a shell line,
// untimed) must succeed. Any failed run ends the bench with status 1.
// Prints "MEAN_A MEAN_B RATIO Q1 Q3": means in microseconds, and the
// median and quartiles of A's wall time over B's taken pair by pair, each
// pair in turn begun by A or by B so that drift hits both alike; the median,
// as another process's burst makes a few pairs far off either way.
// With no B, A alone: "MEAN_A".
// Usage: pairs RUNS WARMUP RESET CHECK -- A... [-- B...]
#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* reset;
const char* check;
char err_path[] = "/tmp/pairs.XXXXXX";
int err_fd = -1;

bool shell(const char* line)
{
	const int status = system(line);
	return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double now()
{
	timespec t{};
	clock_gettime(CLOCK_MONOTONIC, &t);
	return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One checked run of argv: its wall time in microseconds.
double run(char** argv)
{
	if (!shell(reset)) {
		fprintf(stderr, "pairs: the reset failed before %s\n", argv[0]);
		exit(1);
	}
	if (ftruncate(err_fd, 0) != 0 || lseek(err_fd, 0, SEEK_SET) != 0)
		exit(1);
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
	pid_t pid = 0;
	const double began = now();
	if (posix_spawn(&pid, argv[0], &fa, nullptr, argv, environ) != 0) {
		fprintf(stderr, "pairs: can't start %s\n", argv[0]);
		exit(1);
	}
	int status = 0;
	while (waitpid(pid, &status, 0) < 0) {
	}
	const double took = now() - began;
	posix_spawn_file_actions_destroy(&fa);
	struct stat st {};
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fstat(err_fd, &st) != 0 ||
		st.st_size != 0) {
		char said[512] = "";
		const ssize_t n = pread(err_fd, said, sizeof said - 1, 0);
		said[n > 0 ? n : 0] = '\0';
		fprintf(stderr, "pairs: %s failed (status %d): %s\n", argv[0], status, said);
		exit(1);
	}
	if (!shell(check)) {
		fprintf(stderr, "pairs: the check failed after %s\n", argv[0]);
		exit(1);
	}
	return took;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 7 || strcmp(argv[5], "--") != 0 || atoi(argv[1]) < 1) {
		fprintf(stderr, "usage: pairs RUNS WARMUP RESET CHECK -- A... [-- B...]\n");
		return 2;
	}
	const int runs = atoi(argv[1]);
	const int warmup = atoi(argv[2]);
	reset = argv[3];
	check = argv[4];
	char** a = argv + 6;
	char** b = a;
	while (*b && strcmp(*b, "--") != 0)
		++b;
	if (*b)
		*b++ = nullptr;
	err_fd = mkstemp(err_path);
	if (err_fd < 0)
		return 1;
	unlink(err_path);
	for (int i = 0; i < warmup; ++i) {
		run(a);
		if (*b)
			run(b);
	}
	if (!*b) {
		double sum = 0;
		for (int i = 0; i < runs; ++i)
			sum += run(a);
		printf("%.1f\n", sum / runs);
		return 0;
	}
	double sum_a = 0;
	double sum_b = 0;
	std::vector<double> ratios;
	for (int i = 0; i < runs; ++i) {
		double ta = 0;
		double tb = 0;
		if (i % 2 == 0) {
			ta = run(a);
			tb = run(b);
		} else {
			tb = run(b);
			ta = run(a);
		}
		sum_a += ta;
		sum_b += tb;
		ratios.push_back(ta / tb);
	}
	std::sort(ratios.begin(), ratios.end());
	const size_t n = ratios.size();
	printf("%.1f %.1f %.3f %.3f %.3f\n", sum_a / runs, sum_b / runs, ratios[n / 2],
		ratios[n / 4], ratios[(3 * n) / 4]);
	return 0;
}
