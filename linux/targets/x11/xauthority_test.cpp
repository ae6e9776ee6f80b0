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

void add16(bytes& b, size_t v)
{
	b.push_back(static_cast<uint8_t>(v >> 8));
	b.push_back(static_cast<uint8_t>(v));
}

void addfield(bytes& b, const std::string& s)
{
	add16(b, s.size());
	b.insert(b.end(), s.begin(), s.end());
}

bytes file(const std::vector<entry>& entries)
{
	bytes b;
	for (const entry& e : entries) {
		add16(b, e.family);
		addfield(b, e.address);
		addfield(b, e.number);
		addfield(b, e.name);
		addfield(b, e.data);
	}
	return b;
}

constexpr char mit[] = "MIT-MAGIC-COOKIE-1";
const std::string ip4("\x7f\x00\x00\x01", 4);

struct findcase {
	const char* what;
	std::vector<entry> entries;
	size_t cutby;  // bytes cut off the end
	uint16_t family;
	std::string address;
	const char* number;
	const char* found;  // null: none
};

void PrintTo(const findcase& c, std::ostream* os)
{
	*os << c.what;
}

const findcase findcases[] = {
	{"local", {{typra::familylocal, "box", "0", mit, "one"}}, 0, typra::familylocal, "box", "0",
		"one"},
	{"otherdisplay", {{typra::familylocal, "box", "1", mit, "one"}}, 0, typra::familylocal,
		"box", "0", nullptr},
	{"displayisnotaprefix", {{typra::familylocal, "box", "1", mit, "one"}}, 0,
		typra::familylocal, "box", "10", nullptr},
	{"otherhost", {{typra::familylocal, "other", "0", mit, "one"}}, 0, typra::familylocal,
		"box", "0", nullptr},
	{"anydisplay", {{typra::familylocal, "box", "", mit, "one"}}, 0, typra::familylocal, "box",
		"7", "one"},
	{"wild", {{typra::familywild, "", "0", mit, "one"}}, 0, typra::familyinternet, ip4, "0",
		"one"},
	{"sshforwarding", {{typra::familylocal, "box", "10", mit, "one"}}, 0, typra::familylocal,
		"box", "10", "one"},
	{"internet", {{typra::familylocal, ip4, "0", mit, "no"}, {0, ip4, "0", mit, "yes"}}, 0,
		typra::familyinternet, ip4, "0", "yes"},
	{"othermethodskipped",
		{{typra::familylocal, "box", "0", "XDM-AUTHORIZATION-1", "xdm"},
			{typra::familylocal, "box", "0", mit, "mit"}},
		0, typra::familylocal, "box", "0", "mit"},
	{"firstwins",
		{{typra::familylocal, "box", "0", mit, "first"},
			{typra::familylocal, "box", "0", mit, "second"}},
		0, typra::familylocal, "box", "0", "first"},
	{"truncatedafteramatch",
		{{typra::familylocal, "box", "0", mit, "one"},
			{typra::familylocal, "box", "1", mit, "two"}},
		1, typra::familylocal, "box", "0", "one"},
	{"truncatedmatch", {{typra::familylocal, "box", "0", mit, "one"}}, 1, typra::familylocal,
		"box", "0", nullptr},
	{"empty", {}, 0, typra::familylocal, "box", "0", nullptr},
};

class findtest : public testing::TestWithParam<findcase> {};

TEST_P(findtest, matchesasxaudoes)
{
	const findcase& c = GetParam();
	bytes b = file(c.entries);
	b.resize(b.size() - c.cutby);
	const typra::xauthkey key{c.family, reinterpret_cast<const uint8_t*>(c.address.data()),
		c.address.size(), c.number};
	const uint8_t* data = nullptr;
	size_t len = 0;
	ASSERT_EQ(typra::findcookie(b.data(), b.size(), key, data, len), c.found != nullptr);
	if (c.found) {
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), len), c.found);
	}
}

INSTANTIATE_TEST_SUITE_P(table, findtest, testing::ValuesIn(findcases),
	[](const testing::TestParamInfo<findcase>& info) { return info.param.what; });

TEST(xauthoritypath, thevariableelsethehomesfile)
{
	char path[32];
	ASSERT_TRUE(typra::xauthoritypath("/run/x", "/home/u", path, sizeof path));
	EXPECT_STREQ(path, "/run/x");
	ASSERT_TRUE(typra::xauthoritypath("", "/home/u", path, sizeof path));
	EXPECT_STREQ(path, "/home/u/.Xauthority");
	ASSERT_TRUE(typra::xauthoritypath(nullptr, "/home/u", path, sizeof path));
	EXPECT_STREQ(path, "/home/u/.Xauthority");
	EXPECT_FALSE(typra::xauthoritypath(nullptr, nullptr, path, sizeof path));
	EXPECT_FALSE(typra::xauthoritypath("", "", path, sizeof path));
	// A path that doesn't fit is not used cut.
	EXPECT_FALSE(typra::xauthoritypath(nullptr, "/home/a-rather-long-name", path, sizeof path));
	EXPECT_FALSE(typra::xauthoritypath(std::string(32, 'x').c_str(), "/h", path, sizeof path));
}

// The cookie file as typra reads it (readfile): files of every kind in a
// folder of the test's own.
class readtest : public testing::Test {
protected:
	void SetUp() override
	{
		char name[] = "/tmp/xauthorityXXXXXX";
		ASSERT_NE(mkdtemp(name), nullptr);
		dir = name;
		write("cookie", "0123456789");
		ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
		ASSERT_EQ(symlink((dir + "/cookie").c_str(), (dir + "/link").c_str()), 0);
		ASSERT_EQ(symlink((dir + "/fifo").c_str(), (dir + "/linkfifo").c_str()), 0);
	}
	void TearDown() override
	{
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
	int read(const std::string& path, size_t size, std::string& got) const
	{
		uint8_t buf[64] = {};
		size_t n = 0;
		const int error = typra::readfile(path.c_str(), buf, size, n);
		got.assign(reinterpret_cast<char*>(buf), n);
		return error;
	}
	std::string dir;
};

TEST_F(readtest, readsaregularfilewholeandnothingelse)
{
	struct kind {
		std::string path;
		size_t size;
		int error;
		const char* got;
	};
	const kind kinds[] = {
		{dir + "/cookie", 64, 0, "0123456789"},
		{dir + "/cookie", 10, 0, "0123456789"},
		{dir + "/cookie", 9, EFBIG, ""},
		{dir + "/link", 64, 0, "0123456789"},        // followed, to a regular file
		{dir + "/fifo", 64, typra::notregular, ""},  // never opened: no wait for a writer
		{dir + "/linkfifo", 64, typra::notregular, ""},
		{dir, 64, typra::notregular, ""},
		{"/dev/zero", 64, typra::notregular, ""},
		{"/dev/urandom", 64, typra::notregular, ""},
		{dir + "/none", 64, ENOENT, ""},
	};
	for (const kind& k : kinds) {
		std::string got;
		EXPECT_EQ(read(k.path, k.size, got), k.error) << k.path << " in " << k.size;
		EXPECT_EQ(got, k.got) << k.path;
	}
}

}  // namespace
