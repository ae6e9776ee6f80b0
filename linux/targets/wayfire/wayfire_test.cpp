/*
 * Checks which file wayfire_file picks and what wayfire_apply leaves in it. The first test is a
 * table of variables against a fake_wayfire, with no file touched; the second rewrites a real file
 * in a temporary folder and reads it back, then shows that a relative path is refused.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kbdservice/setting.h"
#include "linux/io/errors.h"
#include "linux/io/rewriteiofake.h"
#include "linux/session/session.h"
#include "linux/targets/wayfire/wayfire.h"
#include "linux/targets/wayfire/wayfireiofake.h"

namespace {

// The variables and what is there -> the file wayfire reads.
TEST(wayfire_file, the_one_wayfire_reads)
{
	// In given the variable wins over a file that is there; neither still gets the last path,
	// though nothing is there; relative_config falls back to HOME.
	struct {
		const char* name;
		const char* given;   // WAYFIRE_CONFIG_FILE
		const char* config;  // XDG_CONFIG_HOME
		const char* home;
		const char* there;
		int error;
		const char* path;
	} const cases[] = {
		{"given", "/etc/w.ini", "/c", "/h", "/c/wayfire/wayfire.ini", 0, "/etc/w.ini"},
		{"given_relative", "w.ini", "/c", "/h", "", EINVAL, ""},
		{"folder", nullptr, "/c", "/h", "/c/wayfire/wayfire.ini", 0,
			"/c/wayfire/wayfire.ini"},
		{"no_folder", nullptr, "/c", "/h", "/c/wayfire.ini", 0, "/c/wayfire.ini"},
		{"neither", nullptr, "/c", "/h", "", 0, "/c/wayfire.ini"},
		{"home", nullptr, nullptr, "/h", "/h/.config/wayfire/wayfire.ini", 0,
			"/h/.config/wayfire/wayfire.ini"},
		{"relative_config", nullptr, "c", "/h", "", 0, "/h/.config/wayfire.ini"},
		{"no_home", nullptr, nullptr, nullptr, "", typra::no_home, ""},
	};
	for (const auto& c : cases) {
		fake_wayfire io;
		io.vars = {{"WAYFIRE_CONFIG_FILE", c.given ? c.given : ""},
			{"XDG_CONFIG_HOME", c.config ? c.config : ""},
			{"HOME", c.home ? c.home : ""}};
		io.there = {c.there};
		char path[PATH_MAX] = "";
		EXPECT_EQ(typra::wayfire_file(io, path, sizeof path), c.error) << c.name;
		// After an error path is nothing to rely on, so only the code is compared.
		if (c.error == 0) {
			EXPECT_STREQ(path, c.path) << c.name;
		}
	}
}

std::string slurp(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

TEST(wayfire_target, writes_the_file_it_reads_and_refuses_a_relative_one)
{
	// An array, since mkdtemp writes the folder's name over the six X.
	char dir[] = "/tmp/typra-wayfireXXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string ini = std::string(dir) + "/mine.ini";
	// The temporary stream closes at the end of this statement, so the text is written out before
	// wayfire_apply runs.
	std::ofstream(ini)
		<< "# mine\n[core]\nplugins = cube\n\n[input]\nkb_repeat_rate = 40 # x\n";
	fake_wayfire io;
	io.vars = {{"WAYFIRE_CONFIG_FILE", ini}, {"XDG_CONFIG_HOME", dir}};
	fake_rewrite files;
	typra::session s{};
	char detail[256] = "";
	EXPECT_TRUE(
		typra::wayfire_apply(io, files, s, typra::decode(0x011F), detail, sizeof detail))
		<< detail;
	// The 40 becomes 2 in place and keeps its comment; the missing delay goes after the section's
	// last line.
	EXPECT_EQ(slurp(ini), "# mine\n[core]\nplugins = cube\n\n[input]\nkb_repeat_rate = 2 # "
			      "x\nkb_repeat_delay = 500\n");
	io.vars["WAYFIRE_CONFIG_FILE"] = "mine.ini";
	EXPECT_FALSE(
		typra::wayfire_apply(io, files, s, typra::decode(0x0100), detail, sizeof detail));
	EXPECT_STREQ(
		detail, "WAYFIRE_CONFIG_FILE=mine.ini is no absolute path; typra changes no file");
	// The one rename is the first call's: the refused call added none.
	EXPECT_EQ(files.renames, 1);
	ASSERT_EQ(std::system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

}  // namespace
