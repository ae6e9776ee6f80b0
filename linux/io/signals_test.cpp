#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// One the caller ignored (nohup's SIGHUP, the SIGINT of a script's `typra 5
// &`) arrives during the hold: the change goes on to its end and typra
// after it, the signal still ignored.
class ignoredtest : public testing::TestWithParam<int> {};

TEST_P(ignoredtest, staysignored)
{
	const int sig = GetParam();
	EXPECT_EXIT(
		{
			std::signal(sig, SIG_IGN);
			{
				const typra::heldsignals hold;
				raise(sig);
			}
			raise(sig);
			std::fputs("went on", stderr);
			std::exit(std::signal(sig, SIG_DFL) == SIG_IGN ? 0 : 1);
		},
		testing::ExitedWithCode(0), "^went on$");
}

INSTANTIATE_TEST_SUITE_P(table, ignoredtest, testing::Values(SIGINT, SIGTERM, SIGHUP),
	[](const testing::TestParamInfo<int>& info) {
		return std::string(sigabbrev_np(info.param));
	});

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
