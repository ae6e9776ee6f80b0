#include "linux/io/deadline.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

namespace typra {

long long nowms()
{
	timespec ts{};
	// CLOCK_MONOTONIC is always there: it can't fail.
	(void)clock_gettime(CLOCK_MONOTONIC, &ts);
	return (static_cast<long long>(ts.tv_sec) * 1000) + (ts.tv_nsec / 1000000);
}

namespace {

long long runend = -1;

}  // namespace

void startrun(int ms)
{
	runend = nowms() + ms;
}

void stoprun()
{
	runend = -1;
}

long long runleft()
{
	if (runend < 0)
		return runms;
	const long long left = runend - nowms();
	return left > 0 ? left : 0;
}

budget budgetfor(int capms)
{
	const long long now = nowms();
	long long ms = capms;
	if (runend >= 0 && runend - now < ms)
		ms = runend > now ? runend - now : 0;
	return budget{now + ms, static_cast<int>(ms)};
}

int waitready(int fd, short events, long long deadline)
{
	for (;;) {
		const long long left = deadline - nowms();
		if (left <= 0)
			return ETIMEDOUT;
		pollfd p{fd, events, 0};
		const int n = poll(&p, 1, static_cast<int>(left));
		if (n > 0)
			return 0;
		if (n < 0 && errno != EINTR)
			return errno;
	}
}

}  // namespace typra
