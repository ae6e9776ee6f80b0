#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "linux/io/signals.h"

namespace {

// A signal during a held change waits for its end, then ends typra as it
// asks, what was written to standard output out first.
TEST(heldsignals, asignalwaitsfortheendthenendstypra)
{
	EXPECT_EXIT(
		{
			std::signal(SIGTERM, SIG_DFL);
			{
				const typra::heldsignals hold;
				raise(SIGTERM);
				std::fputs("after the signal, ", stderr);
				std::fputs("written", stdout);
			}
			std::fputs("after the hold", stderr);
			std::exit(0);
		},
		testing::KilledBySignal(SIGTERM), "^after the signal, $");
}

TEST(heldsignals, nosignalnothingchanges)
{
	EXPECT_EXIT(
		{
			{
				const typra::heldsignals hold;
			}
			sigset_t mask;
			sigprocmask(SIG_BLOCK, nullptr, &mask);
			std::exit(sigismember(&mask, SIGINT) || sigismember(&mask, SIGHUP) ? 1 : 0);
		},
		testing::ExitedWithCode(0), "");
}

// One the caller held already stays held and pending, as it was.
TEST(heldsignals, onethecallerheldstaysheld)
{
	EXPECT_EXIT(
		{
			sigset_t hup;
			sigemptyset(&hup);
			sigaddset(&hup, SIGHUP);
			sigprocmask(SIG_BLOCK, &hup, nullptr);
			{
				const typra::heldsignals hold;
				raise(SIGHUP);
			}
			sigset_t pending;
			sigpending(&pending);
			std::exit(sigismember(&pending, SIGHUP) ? 0 : 1);
		},
		testing::ExitedWithCode(0), "");
}

// One the caller ignores (nohup, `typra 5 &` in a script) stays ignored.
TEST(heldsignals, anignoredoneisnotraised)
{
	EXPECT_EXIT(
		{
			for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
				std::signal(sig, SIG_IGN);
				const typra::heldsignals hold;
				raise(sig);
			}
			std::exit(0);
		},
		testing::ExitedWithCode(0), "");
}

}  // namespace
