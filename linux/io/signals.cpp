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
		// One the caller already held stays pending, as it was; one it
		// ignores stays ignored (held, it was kept pending all the same).
		struct sigaction now = {};
		sigaction(sig, nullptr, &now);
		if (sigismember(&pending, sig) && !sigismember(&old_, sig) &&
			now.sa_handler != SIG_IGN) {
			static_cast<void>(fflush(stdout));
			static_cast<void>(signal(sig, SIG_DFL));
		}
	}
	sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace typra
