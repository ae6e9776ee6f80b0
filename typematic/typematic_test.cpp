#include "typematic/typematic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/recorder.h"

namespace {

using events = std::vector<std::string>;

TEST(typematic, killspeedmakesoneslowcall)
{
	recorder::events.clear();
	killspeed();
	EXPECT_EQ(recorder::events, (events{"kbd 03 05 011F"}));
}

TEST(typematic, flooritmakesonefastcall)
{
	recorder::events.clear();
	floorit();
	EXPECT_EQ(recorder::events, (events{"kbd 03 05 0100"}));
}

TEST(typematic, eachcallisitsownservicecall)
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
