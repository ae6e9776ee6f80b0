/*
 * Compares the service calls each preset makes with their recorded text: function, sub-function
 * and parameter in hex.
 */
#include "typematic/typematic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/recorder.h"

namespace {

using events = std::vector<std::string>;

TEST(typematic, killspeed_makes_one_slow_call)
{
	// The event list outlives a test, so each one empties it first.
	recorder::events.clear();
	killspeed();
	EXPECT_EQ(recorder::events, (events{"kbd 03 05 011F"}));
}

TEST(typematic, floorit_makes_one_fast_call)
{
	recorder::events.clear();
	floorit();
	EXPECT_EQ(recorder::events, (events{"kbd 03 05 0100"}));
}

// Repeating a preset must send it again, even when nothing changed.
TEST(typematic, each_call_is_its_own_service_call)
{
	recorder::events.clear();
	floorit();
	floorit();
	killspeed();
	floorit();
	EXPECT_EQ(recorder::events,
		(events{"kbd 03 05 0100", "kbd 03 05 0100", "kbd 03 05 011F", "kbd 03 05 0100"}));
}

}  // namespace
