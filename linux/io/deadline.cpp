/*
 * Turns time limits into absolute deadlines on the monotonic clock and polls against them, with
 * run_end as the limit shared by the waits of a run.
 */
#include "linux/io/deadline.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

namespace typra {

long long now_ms()
{
	timespec ts{};
	// CLOCK_MONOTONIC is always there: it can't fail.
	(void)clock_gettime(CLOCK_MONOTONIC, &ts);
	return (static_cast<long long>(ts.tv_sec) * 1000) + (ts.tv_nsec / 1000000);
}

namespace {

long long run_end = -1;

}  // namespace

void start_run(int ms)
{
	run_end = now_ms() + ms;
}

void stop_run()
{
	run_end = -1;
}

long long run_left()
{
	if (run_end < 0)
		return run_ms;
	const long long left = run_end - now_ms();
	return left > 0 ? left : 0;
}

budget budget_for(int cap_ms)
{
	const long long now = now_ms();
	long long ms = cap_ms;
	// With 300 ms of the run left, a cap of 2000 gives 300 and a cap of 100 stays 100.
	if (run_end >= 0 && run_end - now < ms)
		ms = run_end > now ? run_end - now : 0;
	return budget{now + ms, static_cast<int>(ms)};
}

int wait_ready(int fd, short events, long long deadline)
{
	for (;;) {
		const long long left = deadline - now_ms();
		if (left <= 0)
			return ETIMEDOUT;
		pollfd p{fd, events, 0};
		const int n = poll(&p, 1, static_cast<int>(left));
		if (n > 0)
			return 0;
		// After a signal or a timeout, the loop works out the time left again.
		if (n < 0 && errno != EINTR)
			return errno;
	}
}

}  // namespace typra
