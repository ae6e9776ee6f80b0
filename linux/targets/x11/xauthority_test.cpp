/*
 * Tests the cookie search, the choice of path and the reading of the file. The search runs over
 * entries that the helpers here encode in memory, one table row per test, with a number of bytes
 * cut off the end where a row asks for it. The reading tests work on real files, a FIFO and links
 * in a temporary folder that is made before the test and removed after it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "linux/io/userfile.h"
#include "linux/targets/x11/xauthority.h"

namespace {

using bytes = std::vector<uint8_t>;

// An entry as Xau writes it: numbers most significant byte first.
struct entry {
	uint16_t family;
	std::string address;
	std::string number;
	std::string name;
	std::string data;
};

// The casts keep the low 8 bits: 258 is pushed as 01 02.
void add16(bytes& b, size_t v)
{
	b.push_back(static_cast<uint8_t>(v >> 8));
	b.push_back(static_cast<uint8_t>(v));
}

void add_field(bytes& b, const std::string& s)
{
	add16(b, s.size());
	b.insert(b.end(), s.begin(), s.end());
}

// Entries follow each other with no header or separator, and the order of the fields must be the
// one find_cookie reads them in.
bytes file(const std::vector<entry>& entries)
{
	bytes b;
	for (const entry& e : entries) {
		add16(b, e.family);
		add_field(b, e.address);
		add_field(b, e.number);
		add_field(b, e.name);
		add_field(b, e.data);
	}
	return b;
}

constexpr char mit[] = "MIT-MAGIC-COOKIE-1";
// The length is given because the bytes hold NULs: without it the string would end after 7f.
const std::string ip4("\x7f\x00\x00\x01", 4);

struct find_case {
	const char* what;
	std::vector<entry> entries;
	size_t cut_by;  // bytes cut off the end
	uint16_t family;
	std::string address;
	const char* number;
	const char* found;  // null: none
};

void PrintTo(const find_case& c, std::ostream* os)
{
	*os << c.what;
}

// Most rows hold one entry that differs from the key in at most one respect, so a failure points
// at a single rule. Rows with two entries show which one is chosen, and their data differ so that
// the test can tell. The order of entries matters there: the search goes on past another family or
// method, but stops at the first match.
const find_case find_cases[] = {
	{"local", {{typra::family_local, "box", "0", mit, "one"}}, 0, typra::family_local, "box",
		"0", "one"},
	{"other_display", {{typra::family_local, "box", "1", mit, "one"}}, 0, typra::family_local,
		"box", "0", nullptr},
	{"display_is_not_a_prefix", {{typra::family_local, "box", "1", mit, "one"}}, 0,
		typra::family_local, "box", "10", nullptr},
	{"other_host", {{typra::family_local, "other", "0", mit, "one"}}, 0, typra::family_local,
		"box", "0", nullptr},
	{"any_display", {{typra::family_local, "box", "", mit, "one"}}, 0, typra::family_local,
		"box", "7", "one"},
	{"wild", {{typra::family_wild, "", "0", mit, "one"}}, 0, typra::family_internet, ip4, "0",
		"one"},
	{"ssh_forwarding", {{typra::family_local, "box", "10", mit, "one"}}, 0, typra::family_local,
		"box", "10", "one"},
	{"internet", {{typra::family_local, ip4, "0", mit, "no"}, {0, ip4, "0", mit, "yes"}}, 0,
		typra::family_internet, ip4, "0", "yes"},
	{"other_method_skipped",
		{{typra::family_local, "box", "0", "XDM-AUTHORIZATION-1", "xdm"},
			{typra::family_local, "box", "0", mit, "mit"}},
		0, typra::family_local, "box", "0", "mit"},
	{"first_wins",
		{{typra::family_local, "box", "0", mit, "first"},
			{typra::family_local, "box", "0", mit, "second"}},
		0, typra::family_local, "box", "0", "first"},
	{"truncated_after_a_match",
		{{typra::family_local, "box", "0", mit, "one"},
			{typra::family_local, "box", "1", mit, "two"}},
		1, typra::family_local, "box", "0", "one"},
	{"truncated_match", {{typra::family_local, "box", "0", mit, "one"}}, 1, typra::family_local,
		"box", "0", nullptr},
	{"empty", {}, 0, typra::family_local, "box", "0", nullptr},
};

class find_test : public testing::TestWithParam<find_case> {};

// A match is compared by its data, so finding the wrong entry fails as well as finding none.
TEST_P(find_test, matches_as_xau_does)
{
	const find_case& c = GetParam();
	bytes b = file(c.entries);
	// The cut shortens the last entry's data but not its length field. With a cut of 1, "one"
	// still claims 3 bytes and only 2 remain, so that entry is unreadable; an entry before it is
	// still found.
	b.resize(b.size() - c.cut_by);
	const typra::xauth_key key{c.family, reinterpret_cast<const uint8_t*>(c.address.data()),
		c.address.size(), c.number};
	const uint8_t* data = nullptr;
	size_t len = 0;
	// ASSERT leaves the test on a mismatch, so data is set whenever the comparison below runs.
	ASSERT_EQ(typra::find_cookie(b.data(), b.size(), key, data, len), c.found != nullptr);
	if (c.found) {
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), len), c.found);
	}
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(table, find_test, testing::ValuesIn(find_cases),
	[](const testing::TestParamInfo<find_case>& info) { return info.param.what; });

TEST(xauthority_path, the_variable_else_the_homes_file)
{
	// The size decides the last cases: "/home/u/.Xauthority" takes 19 characters and fits, while
	// the long home makes 36.
	char path[32];
	ASSERT_TRUE(typra::xauthority_path("/run/x", "/home/u", path, sizeof path));
	EXPECT_STREQ(path, "/run/x");
	ASSERT_TRUE(typra::xauthority_path("", "/home/u", path, sizeof path));
	EXPECT_STREQ(path, "/home/u/.Xauthority");
	ASSERT_TRUE(typra::xauthority_path(nullptr, "/home/u", path, sizeof path));
	EXPECT_STREQ(path, "/home/u/.Xauthority");
	EXPECT_FALSE(typra::xauthority_path(nullptr, nullptr, path, sizeof path));
	EXPECT_FALSE(typra::xauthority_path("", "", path, sizeof path));
	// A path that doesn't fit is not used cut.
	EXPECT_FALSE(
		typra::xauthority_path(nullptr, "/home/a-rather-long-name", path, sizeof path));
	// Exactly 32 characters leave no room for the terminating NUL.
	EXPECT_FALSE(typra::xauthority_path(std::string(32, 'x').c_str(), "/h", path, sizeof path));
}

// The cookie file as typra reads it (read_file): files of every kind in a
// folder of the test's own.
class read_test : public testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp replaces the X's in place, so this has to be a writable array.
		char name[] = "/tmp/xauthorityXXXXXX";
		ASSERT_NE(mkdtemp(name), nullptr);
		// Set before the calls below, which all build their paths from it.
		dir = name;
		write("cookie", "0123456789");
		ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
		ASSERT_EQ(symlink((dir + "/cookie").c_str(), (dir + "/link").c_str()), 0);
		ASSERT_EQ(symlink((dir + "/fifo").c_str(), (dir + "/linkfifo").c_str()), 0);
	}
	void TearDown() override
	{
		// Everything SetUp makes must be listed, as rmdir removes only an empty folder. unlink
		// takes away a link itself, not what it points to.
		for (const char* f : {"cookie", "fifo", "link", "linkfifo"})
			unlink((dir + "/" + f).c_str());
		rmdir(dir.c_str());
	}
	void write(const char* name, const std::string& s) const
	{
		std::ofstream f(dir + "/" + name);
		f << s;
		ASSERT_TRUE(f.good());
	}
	// The size is the limit handed to read_file and can't exceed the 64 bytes of buf. What is got
	// follows n, so a row expecting "" also checks that a failed read reports no bytes.
	int read(const std::string& path, size_t size, std::string& got) const
	{
		uint8_t buf[64] = {};
		size_t n = 0;
		const int error = typra::read_file(path.c_str(), buf, size, n);
		got.assign(reinterpret_cast<char*>(buf), n);
		return error;
	}
	std::string dir;
};

TEST_F(read_test, reads_a_regular_file_whole_and_nothing_else)
{
	struct kind {
		std::string path;
		size_t size;
		int error;
		const char* got;
	};
	// The sizes 10 and 9 sit on either side of the limit: a file of 10 bytes may fill the buffer
	// exactly, but one byte less is an error and not a shortened read.
	const kind kinds[] = {
		{dir + "/cookie", 64, 0, "0123456789"},
		{dir + "/cookie", 10, 0, "0123456789"},
		{dir + "/cookie", 9, EFBIG, ""},
		{dir + "/link", 64, 0, "0123456789"},         // followed, to a regular file
		{dir + "/fifo", 64, typra::not_regular, ""},  // never opened: no wait for a writer
		{dir + "/linkfifo", 64, typra::not_regular, ""},
		{dir, 64, typra::not_regular, ""},
		{"/dev/zero", 64, typra::not_regular, ""},
		{"/dev/urandom", 64, typra::not_regular, ""},
		{dir + "/none", 64, ENOENT, ""},
	};
	// EXPECT keeps the loop going after a failure, and the path in the message tells the rows
	// apart.
	for (const kind& k : kinds) {
		std::string got;
		EXPECT_EQ(read(k.path, k.size, got), k.error) << k.path << " in " << k.size;
		EXPECT_EQ(got, k.got) << k.path;
	}
}

}  // namespace
