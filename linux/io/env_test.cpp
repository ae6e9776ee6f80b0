#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "linux/io/env.h"

namespace {

// What a name finds among TYPRA_ENV_LONG=1, TYPRA_ENV_EQ=a=b and
// TYPRA_ENV_EMPTY= (null: unset).
struct lookup {
	const char* name;
	const char* raw;
	const char* value;
};

const lookup lookups[] = {
	{"TYPRA_ENV_LONG", "1", "1"},
	{"TYPRA_ENV", nullptr, nullptr},        // a prefix of a name
	{"TYPRA_ENV_LON", nullptr, nullptr},    // of a name, not of its value
	{"TYPRA_ENV_LONG=", nullptr, nullptr},  // the '=' is no part of the name
	{"TYPRA_ENV_LONGER", nullptr, nullptr},
	{"TYPRA_ENV_EQ", "a=b", "a=b"},
	{"TYPRA_ENV_EMPTY", "", nullptr},
	{"", nullptr, nullptr},
};

TEST(raw_variable, finds_the_whole_name_only)
{
	setenv("TYPRA_ENV_LONG", "1", 1);
	setenv("TYPRA_ENV_EQ", "a=b", 1);
	setenv("TYPRA_ENV_EMPTY", "", 1);
	for (const lookup& l : lookups) {
		const char* raw = typra::raw_variable(l.name);
		const char* value = typra::variable(l.name);
		EXPECT_EQ(raw ? std::string(raw) : "(unset)", l.raw ? l.raw : "(unset)") << l.name;
		EXPECT_EQ(value ? std::string(value) : "(unset)", l.value ? l.value : "(unset)")
			<< l.name;
	}
	unsetenv("TYPRA_ENV_LONG");
	unsetenv("TYPRA_ENV_EQ");
	unsetenv("TYPRA_ENV_EMPTY");
}

}  // namespace
