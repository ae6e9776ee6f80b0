#ifndef TYPRA_TESTS_CASES_H
#define TYPRA_TESTS_CASES_H

#include <iosfwd>
#include <string>
#include <vector>

// The argument cases of tests/cases.txt, which the platform harnesses read
// too.
namespace cases {

struct row {
	std::string name;
	std::vector<std::string> args;
	std::string preset;  // slow, fast or usage
};

// A case by its name in a test's output.
void PrintTo(const row& r, std::ostream* os);

struct table {
	std::string usage, slow, fast;
	std::vector<row> rows;
	const std::string& message(const std::string& preset) const;
};

// Splits ARGUMENTS as the table writes them: blanks part them, double
// quotes keep blanks in one or make an empty one. False on anything else.
bool split(const std::string& text, std::vector<std::string>& args);

// The table at TYPRA_CASES, read once; a line it can't read ends the run.
const table& read();

}  // namespace cases

#endif
