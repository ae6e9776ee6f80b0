/*
 * Loads the case table at TYPRA_CASES into three preset texts and a list of argument rows. read()
 * hands out one static table, which load() fills line by line: message() claims the preset texts,
 * and what is left has to be a case of name, arguments and preset between bars, whose middle part
 * split() cuts into words. A line that fits neither form goes to bad(), which aborts, so callers
 * don't get a half-read table.
 */
#include "tests/cases.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace cases {

namespace {

[[noreturn]] void bad(const std::string& line, const char* why)
{
	std::fprintf(stderr, "%s: [%s] %s\n", TYPRA_CASES, line.c_str(), why);
	std::abort();
}

bool alnum(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What a shell, DOS's tail splitter and Windows' command line all take as is.
bool plain(char c)
{
	return alnum(c) || c == '-' || c == '+' || c == '.';
}

// A message line: KIND = "TEXT".
bool message(const std::string& line, table& t)
{
	const size_t open = line.find(" = \"");
	// The 5 counts the four characters of the separator and a closing quote. A line that ends
	// right after the opening quote is one short and is refused; a pair of quotes gives an empty
	// text, which load() rejects at its end.
	if (open == std::string::npos || line.size() < open + 5 || line.back() != '"')
		return false;
	const std::string kind = line.substr(0, open);
	std::string* text = nullptr;
	if (kind == "usage")
		text = &t.usage;
	else if (kind == "slow")
		text = &t.slow;
	else if (kind == "fast")
		text = &t.fast;
	if (!text)
		return false;
	*text = line.substr(open + 4, line.size() - open - 5);
	return true;
}

table load()
{
	std::ifstream in(TYPRA_CASES);
	if (!in)
		bad("", "can't be read");
	table t;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#' || message(line, t))
			continue;
		const size_t first = line.find('|');
		const size_t last = line.rfind('|');
		if (first == std::string::npos || first == last)
			bad(line, "is no case");
		// The arguments run from the first bar to the last, so a third bar lands among them and
		// split() refuses it.
		row r{line.substr(0, first), {}, line.substr(last + 1)};
		for (const char c : r.name)
			if (!alnum(c) && c != '_')
				bad(line, "has a name that is more than letters, digits and _");
		if (r.preset != "usage" && r.preset != "slow" && r.preset != "fast")
			bad(line, "has no preset of usage, slow or fast");
		if (!split(line.substr(first + 1, last - first - 1), r.args))
			bad(line, "quotes more than blanks");
		t.rows.push_back(r);
	}
	if (t.usage.empty() || t.slow.empty() || t.fast.empty() || t.rows.empty())
		bad("", "holds no messages or no cases");
	return t;
}

}  // namespace

bool split(const std::string& text, std::vector<std::string>& args)
{
	bool in_word = false, in_quotes = false;
	for (const char c : text) {
		if (c == ' ' && !in_quotes) {
			in_word = false;
			continue;
		}
		if (c != ' ' && c != '"' && !plain(c))
			return false;
		// A quote starts a word before any character is added, so "" gives one empty argument and
		// a"b c"d gives the single argument ab cd.
		if (!in_word)
			args.emplace_back();
		in_word = true;
		if (c == '"')
			in_quotes = !in_quotes;
		else
			args.back() += c;
	}
	return !in_quotes;
}

const std::string& table::message(const std::string& preset) const
{
	if (preset == "slow")
		return slow;
	return preset == "fast" ? fast : usage;
}

void PrintTo(const row& r, std::ostream* os)
{
	*os << r.name;
}

const table& read()
{
	static const table t = load();
	return t;
}

}  // namespace cases
