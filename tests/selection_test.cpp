#include "cli/typra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/recorder.h"

namespace {

const std::string usage = "write:typra 1 = slow,  typra 5 = fast ";
const std::string fast = "write:flooring it";
const std::string slow = "write:turtling....";
const std::string fastcall = "kbd 03 05 0100";
const std::string slowcall = "kbd 03 05 011F";

struct selection {
	const char* name;
	std::vector<const char*> args;  // after the command name
	std::vector<std::string> events;
};

void PrintTo(const selection& s, std::ostream* os)
{
	*os << s.name;
}

const selection selections[] = {
	{"noargument", {}, {usage}},
	{"zero", {"0"}, {usage}},
	{"minusone", {"-1"}, {usage}},
	{"word", {"fast"}, {usage}},
	{"empty", {""}, {usage}},
	{"doubleminus", {"--5"}, {usage}},
	{"two15", {"32768"}, {usage}},
	{"two16", {"65536"}, {usage}},
	{"one", {"1"}, {slow, slowcall}},
	{"two", {"2"}, {slow, slowcall}},
	{"three", {"3"}, {slow, slowcall}},
	{"four", {"4"}, {fast, fastcall}},
	{"five", {"5"}, {fast, fastcall}},
	{"hundred", {"100"}, {fast, fastcall}},
	{"largest", {"32767"}, {fast, fastcall}},
	{"plusfour", {"+4"}, {fast, fastcall}},
	{"leadingblank", {" 2"}, {slow, slowcall}},
	{"trailingletters", {"3abc"}, {slow, slowcall}},
	{"twopointnine", {"2.9"}, {slow, slowcall}},
	{"two16plus1", {"65537"}, {slow, slowcall}},
	{"two16plus4", {"65540"}, {fast, fastcall}},
	{"firstonly", {"1", "5"}, {slow, slowcall}},
	{"firstonlyusage", {"0", "5"}, {usage}},
};

class selectiontest : public testing::TestWithParam<selection> {};

TEST_P(selectiontest, writesonemessagethenappliesatmostonepreset)
{
	std::vector<char*> argv{const_cast<char*>("typra")};
	for (const char* a : GetParam().args)
		argv.push_back(const_cast<char*>(a));
	argv.push_back(nullptr);
	recorder::events.clear();

	EXPECT_EQ(typra::main(static_cast<int>(argv.size() - 1), argv.data()), 0);
	EXPECT_EQ(recorder::events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(table, selectiontest, testing::ValuesIn(selections),
	[](const testing::TestParamInfo<selection>& info) { return info.param.name; });

TEST(selection, neverreadsthecommandname)
{
	char* argv[] = {nullptr, const_cast<char*>("5"), nullptr};
	recorder::events.clear();
	EXPECT_EQ(typra::main(2, argv), 0);
	EXPECT_EQ(recorder::events, (std::vector<std::string>{fast, fastcall}));
}

}  // namespace
