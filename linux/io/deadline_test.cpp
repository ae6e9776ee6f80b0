/*
 * Checks that a wait gets the smaller of its cap and the run's remainder.
 */
#include <gtest/gtest.h>

#include "linux/io/deadline.h"

namespace {

TEST(budget_for, each_wait_takes_its_cap_or_what_is_left_of_the_run)
{
	typra::stop_run();
	EXPECT_EQ(typra::budget_for(2000).ms, 2000);
	EXPECT_EQ(typra::run_left(), typra::run_ms);
	typra::start_run(300);
	EXPECT_EQ(typra::budget_for(100).ms, 100);
	const typra::budget b = typra::budget_for(2000);
	EXPECT_LE(b.ms, 300);
	EXPECT_GE(b.ms, 200);  // room for a loaded machine
	EXPECT_LE(b.deadline - typra::now_ms(), 300);
	// A run of 0 ms is over but still set, so waits get 0 rather than their cap, as they would
	// after stop_run().
	typra::start_run(0);
	EXPECT_EQ(typra::budget_for(2000).ms, 0);
	EXPECT_EQ(typra::run_left(), 0);
	typra::stop_run();
	EXPECT_EQ(typra::budget_for(2000).ms, 2000);
}

}  // namespace
