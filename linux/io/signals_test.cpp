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
TEST(held_signals, a_signal_waits_for_the_end_then_ends_typra)
{
	EXPECT_EXIT(
		{
			std::signal(SIGTERM, SIG_DFL);
			{
				const typra::held_signals hold;
				raise(SIGTERM);
				std::fputs("after the signal, ", stderr);
				std::fputs("written", stdout);
			}
			std::fputs("after the hold", stderr);
			std::exit(0);
		},
		testing::KilledBySignal(SIGTERM), "^after the signal, $");
}

TEST(held_signals, no_signal_nothing_changes)
{
	EXPECT_EXIT(
		{
			{
				const typra::held_signals hold;
			}
			sigset_t mask;
			sigprocmask(SIG_BLOCK, nullptr, &mask);
			std::exit(sigismember(&mask, SIGINT) || sigismember(&mask, SIGHUP) ? 1 : 0);
		},
		testing::ExitedWithCode(0), "");
}

// One the caller held already stays held and pending, as it was.
TEST(held_signals, one_the_caller_held_stays_held)
{
	EXPECT_EXIT(
		{
			sigset_t hup;
			sigemptyset(&hup);
			sigaddset(&hup, SIGHUP);
			sigprocmask(SIG_BLOCK, &hup, nullptr);
			{
				const typra::held_signals hold;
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
class ignored_test : public testing::TestWithParam<int> {};

TEST_P(ignored_test, stays_ignored)
{
	const int sig = GetParam();
	EXPECT_EXIT(
		{
			std::signal(sig, SIG_IGN);
			{
				const typra::held_signals hold;
				raise(sig);
			}
			raise(sig);
			std::fputs("went on", stderr);
			std::exit(std::signal(sig, SIG_DFL) == SIG_IGN ? 0 : 1);
		},
		testing::ExitedWithCode(0), "^went on$");
}

INSTANTIATE_TEST_SUITE_P(table, ignored_test, testing::Values(SIGINT, SIGTERM, SIGHUP),
	[](const testing::TestParamInfo<int>& info) {
		return std::string(sigabbrev_np(info.param));
	});

// One the caller ignores (nohup, `typra 5 &` in a script) stays ignored.
TEST(held_signals, an_ignored_one_is_not_raised)
{
	EXPECT_EXIT(
		{
			for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
				std::signal(sig, SIG_IGN);
				const typra::held_signals hold;
				raise(sig);
			}
			std::exit(0);
		},
		testing::ExitedWithCode(0), "");
}

}  // namespace
