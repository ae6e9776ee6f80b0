#include "linux/io/signals.h"

#include <signal.h>
#include <stdio.h>

namespace typra {

namespace {

const int held[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

heldsignals::heldsignals()
{
	sigset_t set;
	sigemptyset(&set);
	for (const int sig : held)
		sigaddset(&set, sig);
	sigprocmask(SIG_BLOCK, &set, &old_);
}

heldsignals::~heldsignals()
{
	sigset_t pending;
	sigemptyset(&pending);
	sigpending(&pending);
	for (const int sig : held) {
		// One the caller already held stays pending, as it was.
		if (sigismember(&pending, sig) && !sigismember(&old_, sig)) {
			static_cast<void>(fflush(stdout));
			static_cast<void>(signal(sig, SIG_DFL));
		}
	}
	sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace typra
