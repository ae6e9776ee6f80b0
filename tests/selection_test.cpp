/*
 * Runs typra::main in-process on the rows of the shared case table and compares what the fake
 * recorder logged, in order: the message written, then the keyboard call if the row's preset makes
 * one. The recorder's list is global, so it is cleared before each run.
 */
#include "cli/typra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/fakes/recorder.h"

namespace {

const std::string fast_call = "kbd 03 05 0100";
const std::string slow_call = "kbd 03 05 011F";

// What the recorder holds after a case: its message, then its preset's call.
std::vector<std::string> events(const cases::row& r)
{
	const std::string message = "write:" + cases::read().message(r.preset);
	if (r.preset == "usage")
		return {message};
	return {message, r.preset == "slow" ? slow_call : fast_call};
}

class selection_test : public testing::TestWithParam<cases::row> {};

TEST_P(selection_test, writes_one_message_then_applies_at_most_one_preset)
{
	std::vector<char*> argv{const_cast<char*>("typra")};
	for (const std::string& a : GetParam().args)
		argv.push_back(const_cast<char*>(a.c_str()));
	// A real argv ends in a null pointer; size() - 1 keeps it out of the count.
	argv.push_back(nullptr);
	recorder::events.clear();

	EXPECT_EQ(typra::main(static_cast<int>(argv.size() - 1), argv.data()), 0);
	EXPECT_EQ(recorder::events, events(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(table, selection_test, testing::ValuesIn(cases::read().rows),
	[](const testing::TestParamInfo<cases::row>& info) { return info.param.name; });

TEST(selection, never_reads_the_command_name)
{
	// The null name would crash a read of it, and "5" must still pick the fast preset.
	char* argv[] = {nullptr, const_cast<char*>("5"), nullptr};
	recorder::events.clear();
	EXPECT_EQ(typra::main(2, argv), 0);
	EXPECT_EQ(recorder::events,
		(std::vector<std::string>{"write:" + cases::read().fast, fast_call}));
}

}  // namespace
