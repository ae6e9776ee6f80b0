/*
 * Blocks the ending signals while an object lives; its destructor lets a pending one act.
 */
#include "linux/io/signals.h"

#include <signal.h>
#include <stdio.h>

namespace typra {

namespace {

const int held[] = {SIGINT, SIGTERM, SIGHUP};

bool ignored(int sig)
{
	struct sigaction now = {};
	return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

held_signals::held_signals()
{
	sigemptyset(&old_);
	// A null set changes nothing and just reads the mask, so signals already blocked stay out of
	// held_.
	sigprocmask(SIG_BLOCK, nullptr, &old_);
	sigemptyset(&held_);
	for (const int sig : held)
		if (!sigismember(&old_, sig) && !ignored(sig))
			sigaddset(&held_, sig);
	sigprocmask(SIG_BLOCK, &held_, nullptr);
}

held_signals::~held_signals()
{
	sigset_t pending;
	sigemptyset(&pending);
	sigpending(&pending);
	for (const int sig : held) {
		if (sigismember(&pending, sig) && sigismember(&held_, sig)) {
			// Flushed before the unblocking below, as death by signal skips stdio's flush at exit.
			static_cast<void>(fflush(stdout));
			static_cast<void>(signal(sig, SIG_DFL));
		}
	}
	sigprocmask(SIG_UNBLOCK, &held_, nullptr);
}

}  // namespace typra
