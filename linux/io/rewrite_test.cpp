/*
 * Runs rewrite() on real files in a fresh folder under /tmp and checks the outcome, the bytes
 * left, the line in detail and the names left in the folder. line_edit plays the store that makes
 * the change, and fake_rewrite lets a test act between typra's read and its rename, or make the
 * read-back fail. Locks, signals and other users' files are tried with real lock files, forked
 * children and, for the last tests, root. Tests that need root or setfacl are skipped without
 * them, but fail where CI is "true".
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "linux/io/deadline.h"
#include "linux/io/lockfile.h"
#include "linux/io/rewrite.h"
#include "linux/io/rewriteiofake.h"
#include "text/text.h"

namespace {

// Sets the one line "typra=VALUE", every other line kept; refuses a text
// or a value holding "bad", as a store refuses what its reader would not read.
class line_edit final : public typra::file_edit {
public:
	explicit line_edit(std::string value) : line_("typra=" + std::move(value) + "\n") {}
	// An old typra= line is cut out and the new one put at the end, so the line moves:
	// "a=1\ntypra=1\nb=2\n" has it at 4 with its newline at 11, 8 bytes go, and
	// "a=1\nb=2\ntypra=5\n" comes out. A line found must end in a newline for that sum to hold.
	size_t edit(const char* old, size_t n, bool, char* out, size_t size, char* why,
		size_t why_size) override
	{
		// Counted before the refusals, so it equals the number of tries that got as far as the
		// edit.
		++edits;
		std::string text(old, n);
		if (text.find("bad") != std::string::npos ||
			line_.find("bad") != std::string::npos) {
			typra::copy(why, why_size, "is bad");
			return 0;
		}
		const size_t at = text.find("typra=");
		if (at != std::string::npos)
			text.erase(at, text.find('\n', at) + 1 - at);
		text += line_;
		if (text.size() > size)
			return 0;
		text.copy(out, text.size());
		return text.size();
	}
	bool holds(const char* text, size_t n, char* why, size_t why_size) override
	{
		if (std::string(text, n).find(line_) != std::string::npos)
			return true;
		// The line's newline is left off, as why goes into the middle of a one-line detail.
		typra::copy(why, why_size, line_.substr(0, line_.size() - 1).c_str());
		return false;
	}
	int edits = 0;

private:
	std::string line_;
};

// A file that can't be read gives a text none of the tests expects, so it shows as a plain
// mismatch.
std::string contents(const std::string& path)
{
	char buf[4096];
	size_t n = 0;
	return typra::read_file(path.c_str(), buf, sizeof buf, n) == 0 ? std::string(buf, n)
								       : "(unreadable)";
}

void put(const std::string& path, const std::string& text, mode_t mode)
{
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(fd, 0) << path;
	ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	close(fd);
	// The mode is set apart from open(), whose mode is cut by the umask and ignored for a file
	// already there.
	ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// A link is described itself, not followed. When nothing is there the struct stays zero, and
// callers take st_ino 0 as "no file".
struct stat stat_of(const std::string& path)
{
	struct stat st = {};
	lstat(path.c_str(), &st);
	return st;
}

// The names in a directory, sorted: a temporary or lock file left shows here.
std::string names(const std::string& dir)
{
	std::set<std::string> found;
	DIR* d = opendir(dir.c_str());
	if (!d)
		return "(no directory)";
	// Names with a leading dot are skipped, "." and ".." among them. typra's own names start with
	// the file's, as f.lock or f.typra-PID-0, so they are not hidden by this.
	while (const dirent* e = readdir(d))
		if (e->d_name[0] != '.')
			found.insert(e->d_name);
	closedir(d);
	std::string all;
	for (const std::string& name : found)
		all += (all.empty() ? "" : " ") + name;
	return all;
}

// Gives each test an empty folder and a fake of its own. Inside the tests the bare name rewrite is
// this fixture, so the function has to be called as typra::rewrite.
class rewrite : public testing::Test {
protected:
	void SetUp() override
	{
		char dir[] = "/tmp/typra-rewriteXXXXXX";
		ASSERT_NE(mkdtemp(dir), nullptr);
		dir_ = dir;
	}
	void TearDown() override
	{
		// The lock test ends with start_run(0) still in force; the budget is ended here so that it
		// doesn't reach the next test.
		typra::stop_run();
		const std::string rm = "rm -rf '" + dir_ + "'";
		ASSERT_EQ(std::system(rm.c_str()), 0);
	}
	std::string at(const std::string& name) const { return dir_ + "/" + name; }
	typra::rewritten run(const std::string& path, typra::file_edit& e,
		typra::lock_style lock = typra::lock_style::none, size_t most = 1024)
	{
		const typra::rewrite_job job{path.c_str(), lock, most};
		return typra::rewrite(job, e, detail_, sizeof detail_, io_);
	}
	std::string dir_;
	char detail_[512] = "";
	fake_rewrite io_;
};

using typra::rewritten;

// Each kind of file there, and what becomes of it: the outcome, the bytes
// left, the line. Nothing of typra's is left beside it.
TEST_F(rewrite, each_file_as_its_owner_left_it)
{
	struct outcome {
		const char* name;
		std::function<void(const std::string& dir)> setup;
		rewritten want;
		const char* after;  // the file's bytes then
		const char* says;   // in the line, after the path
	};
	// Larger than the 1024 bytes run() allows but far below rewrite_most, so it is the job's own
	// bound that refuses it.
	const std::string big(2000, 'x');
	// A null after skips the look at the contents. The 0444 case holds for root too, since
	// writable() goes by the owner's write bit when root runs it.
	const outcome cases[] = {
		{"no_file", [](const std::string&) {}, rewritten::done, "typra=5\n", ""},
		{"edited", [](const std::string& d) { put(d + "/f", "a=1\ntypra=1\nb=2\n", 0640); },
			rewritten::done, "a=1\nb=2\ntypra=5\n", ""},
		{"already_held", [](const std::string& d) { put(d + "/f", "typra=5\n", 0600); },
			rewritten::done, "typra=5\n", ""},
		{"readonly", [](const std::string& d) { put(d + "/f", "typra=1\n", 0444); },
			rewritten::readonly, "typra=1\n", " is read-only; left alone"},
		{"refused", [](const std::string& d) { put(d + "/f", "bad\n", 0600); },
			rewritten::refused, "bad\n", " is bad"},
		{"too_large", [&](const std::string& d) { put(d + "/f", big, 0600); },
			rewritten::unreadable, nullptr, ": larger than typra reads; left alone"},
		{"fifo",
			[](const std::string& d) {
				// Nothing opens the other end, so a read-only open without O_NONBLOCK would hang
				// the test here.
				ASSERT_EQ(mkfifo((d + "/f").c_str(), 0600), 0);
			},
			rewritten::unreadable, nullptr,
			": not a regular file (a FIFO or device?), not read; left alone"},
		{"folder",
			[](const std::string& d) { ASSERT_EQ(mkdir((d + "/f").c_str(), 0700), 0); },
			rewritten::unreadable, nullptr,
			": not a regular file (a FIFO or device?), not read; left alone"},
	};
	// Each case has a folder to itself, so a listing of just "f" at the end proves that no
	// temporary file remains.
	for (const outcome& c : cases) {
		const std::string dir = at(c.name);
		ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
		c.setup(dir);
		const struct stat was = stat_of(dir + "/f");
		line_edit e("5");
		EXPECT_EQ(run(dir + "/f", e), c.want) << c.name << ": " << detail_;
		EXPECT_EQ(
			std::string(detail_), c.want == rewritten::done ? "" : dir + "/f" + c.says)
			<< c.name;
		if (c.after) {
			EXPECT_EQ(contents(dir + "/f"), c.after) << c.name;
		}
		// A write goes by rename and brings a new inode, so the same inode shows that the file was
		// not replaced, even by equal bytes.
		if (was.st_ino != 0 && c.want != rewritten::done) {
			EXPECT_EQ(stat_of(dir + "/f").st_ino, was.st_ino) << c.name << ": replaced";
		}
		if (was.st_ino != 0 && c.want == rewritten::done) {
			EXPECT_EQ(stat_of(dir + "/f").st_mode, was.st_mode) << c.name << ": mode";
		}
		EXPECT_EQ(names(dir), "f") << c.name;
	}
}

// A path from a relative HOME is no file of typra's to guess at.
TEST_F(rewrite, only_an_absolute_path)
{
	line_edit e("5");
	EXPECT_EQ(run("rel/.config/f", e), rewritten::failed);
	EXPECT_STREQ(detail_, "rel/.config/f: not an absolute path (is HOME one?)");
}

TEST_F(rewrite, an_already_held_file_is_not_written)
{
	// The edit yields the bytes already there, so replace() is passed over, yet the file is still
	// read back and checked before done is returned.
	put(at("f"), "typra=5\n", 0600);
	const ino_t was = stat_of(at("f")).st_ino;
	line_edit e("5");
	EXPECT_EQ(run(at("f"), e), rewritten::done);
	EXPECT_EQ(stat_of(at("f")).st_ino, was);
	EXPECT_EQ(io_.renames, 0);
}

TEST_F(rewrite, a_new_file_gets_the_umasks_mode_in_new_private_folders)
{
	// A file made the plain way with 0666 gives the mode to compare with, so the test needn't know
	// the umask it runs under.
	const int fd = open(at("plain").c_str(), O_WRONLY | O_CREAT, 0666);
	ASSERT_GE(fd, 0);
	close(fd);
	line_edit e("5");
	ASSERT_EQ(run(at("lxqt/deeper/f"), e), rewritten::done) << detail_;
	EXPECT_EQ(stat_of(at("lxqt/deeper/f")).st_mode, stat_of(at("plain")).st_mode);
	EXPECT_EQ(stat_of(at("lxqt")).st_mode & 07777, 0700u);
	EXPECT_EQ(stat_of(at("lxqt/deeper")).st_mode & 07777, 0700u);
	// A refused edit makes no folder.
	line_edit bad("bad");
	// With no folder there, the edit is run on an empty text first and folders are made only after
	// it agrees. A result of 0 returns before that, so "other" must not appear.
	EXPECT_EQ(run(at("other/f"), bad), rewritten::refused);
	EXPECT_EQ(names(dir_), "lxqt plain");
}

TEST_F(rewrite, a_link_stays_and_the_file_it_names_is_edited)
{
	put(at("real"), "typra=1\n", 0600);
	// The target is relative, so it has to be looked up in the link's folder, not in the directory
	// the tests run from.
	ASSERT_EQ(symlink("real", at("f").c_str()), 0);
	line_edit e("5");
	EXPECT_EQ(run(at("f"), e), rewritten::done) << detail_;
	EXPECT_TRUE(S_ISLNK(stat_of(at("f")).st_mode));
	EXPECT_EQ(contents(at("real")), "typra=5\n");
	EXPECT_EQ(names(dir_), "f real");
}

// A folder on the way that is a link of one's own (~/.config kept
// elsewhere), relative or absolute, leads to the file, and stays a link.
TEST_F(rewrite, a_folder_link_of_ones_own_is_followed)
{
	ASSERT_EQ(mkdir(at("dotfiles").c_str(), 0700), 0);
	put(at("dotfiles/f"), "typra=1\n", 0600);
	ASSERT_EQ(symlink("dotfiles", at("config").c_str()), 0);
	ASSERT_EQ(symlink(at("dotfiles").c_str(), at("absolute").c_str()), 0);
	// Each way in sets a value of its own, 5 then 6. With one value for both, the second run would
	// find it already there and pass without writing through its link.
	for (const char* via : {"config/f", "absolute/f"}) {
		line_edit e(via[0] == 'c' ? "5" : "6");
		EXPECT_EQ(run(at(via), e), rewritten::done) << via << ": " << detail_;
		EXPECT_EQ(contents(at("dotfiles/f")), via[0] == 'c' ? "typra=5\n" : "typra=6\n");
		// Dropping the two characters of "/f" leaves the folder's own path, which lstat() then
		// reports as a link or not.
		EXPECT_TRUE(S_ISLNK(stat_of(at(via).substr(0, at(via).size() - 2)).st_mode)) << via;
	}
	EXPECT_EQ(names(dir_), "absolute config dotfiles");
}

// A read-back that fails says the file may have changed, never that it
// did not; one that doesn't hold the change says what it lacks.
TEST_F(rewrite, a_read_back_that_fails_says_it_may_have_changed)
{
	put(at("f"), "typra=1\n", 0600);
	// The failure comes at the read-back, after the rename, which is why the outcome is unsure and
	// not failed.
	io_.read_error = EIO;
	line_edit e("5");
	EXPECT_EQ(run(at("f"), e), rewritten::unsure);
	EXPECT_EQ(std::string(detail_),
		at("f") + " can't be read back (Input/output error): it may have changed");
	io_.read_error = 0;
	// The read-back sees what another writer put there after the rename.
	class lying final : public typra::file_edit {
	public:
		// Two bytes whatever was there. They differ from the 8 bytes of "typra=5\n" left by the
		// first run, so the file is really written before holds() denies it.
		size_t edit(const char*, size_t, bool, char* out, size_t, char*, size_t) override
		{
			out[0] = 'x';
			out[1] = '\n';
			return 2;
		}
		bool holds(const char*, size_t, char* why, size_t why_size) override
		{
			typra::copy(why, why_size, "x");
			return false;
		}
	} never;
	EXPECT_EQ(run(at("f"), never), rewritten::not_hold);
	EXPECT_EQ(std::string(detail_), at("f") + " does not hold x after writing it");
}

// A writer that replaces the file between typra's read and its rename:
// its change is kept, typra's made over it; one that always does wins.
TEST_F(rewrite, a_change_meanwhile_is_started_over_from)
{
	struct writer {
		const char* name;
		const char* after;
		int times;  // how many renames it gets in before
		typra::lock_style lock;
		bool in_place;  // writes the same size in place, within the same tick
		rewritten want;
	};
	// The locked writer pays no heed to f.lock, so the lock alone doesn't keep the change out: the
	// comparison before the rename must catch it there too. Between tries the lock is released and
	// taken again.
	const writer cases[] = {
		{"once_unlocked", "a=1\nw=1\ntypra=5\n", 1, typra::lock_style::none, false,
			rewritten::done},
		{"once_locked", "a=1\nw=1\ntypra=5\n", 1, typra::lock_style::qlockfile, false,
			rewritten::done},
		{"in_place", "a=2\ntypra=5\n", 1, typra::lock_style::none, true, rewritten::done},
		{"always", "a=1\nw=1\nw=1\nw=1\n", 100, typra::lock_style::none, false,
			rewritten::changed},
	};
	for (const writer& c : cases) {
		const std::string dir = at(c.name);
		ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
		const std::string f = dir + "/f";
		put(f, "a=1\n", 0600);
		int left = c.times;
		fake_rewrite io;
		// Called when the temporary file is ready and just before the file is compared with what
		// was read. With times 1, the first try sees the change and gives up, and the second reads
		// "a=1\nw=1\n" and adds its line. With 100, each of the three tries lets in one more
		// "w=1".
		io.meanwhile = [&](const std::string& path) {
			if (left-- <= 0)
				return;
			// Same inode, same size and, once the time is put back, same mtime: same_file() finds
			// no difference, and only the second read in unchanged() can tell.
			if (c.in_place) {
				const struct timespec was = stat_of(path).st_mtim;
				const int fd = open(path.c_str(), O_WRONLY);
				ASSERT_EQ(pwrite(fd, "a=2\n", 4, 0), 4);
				struct timespec keep[2] = {{0, UTIME_OMIT}, was};
				futimens(fd, keep);  // the time as it was: only the bytes tell
				close(fd);
				return;
			}
			const std::string now = contents(path);
			// Written aside and renamed over, as careful writers do, so the path gets a new inode.
			put(path + ".new", now + "w=1\n", 0600);
			ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
		};
		line_edit e("5");
		const typra::rewrite_job job{f.c_str(), c.lock, 1024};
		EXPECT_EQ(typra::rewrite(job, e, detail_, sizeof detail_, io), c.want)
			<< c.name << ": " << detail_;
		EXPECT_EQ(contents(f), c.after) << c.name;
		EXPECT_EQ(names(dir), "f") << c.name;
		if (c.want == rewritten::changed) {
			EXPECT_EQ(std::string(detail_),
				f + " changed while typra edited it, each of 3 times; left alone");
			EXPECT_EQ(e.edits, typra::rewrite_tries);
		}
	}
}

// The group a user shares and the ACL she set stay the file's.
TEST_F(rewrite, keeps_the_group_and_the_acl)
{
	put(at("f"), "typra=1\n", 0660);
	// A group typra's user is in but is not its own (root: any).
	gid_t groups[64];
	const int n = getgroups(64, groups);
	gid_t other = getegid();
	// Takes the last group that isn't the user's own. A user in no other group keeps her own, and
	// the group check then shows little.
	for (int i = 0; i < n; ++i)
		if (groups[i] != getegid())
			other = groups[i];
	if (geteuid() == 0)
		other = 100;
	// A uid of -1 leaves the owner as it is, so an ordinary user may make this call for a group
	// she is in.
	ASSERT_EQ(chown(at("f").c_str(), static_cast<uid_t>(-1), other), 0);
	const std::string acl = "setfacl -m u:65534:rw '" + at("f") + "' 2>/dev/null";
	const bool has_acl = std::system(acl.c_str()) == 0;
	char before[256];
	const ssize_t len =
		getxattr(at("f").c_str(), "system.posix_acl_access", before, sizeof before);
	line_edit e("5");
	ASSERT_EQ(run(at("f"), e), rewritten::done) << detail_;
	EXPECT_EQ(stat_of(at("f")).st_gid, other);
	// Once a file has an ACL, the mode's group bits show the ACL's mask. Read and write for the
	// added user keep that mask at rw, so 0660 is right with the ACL or without.
	EXPECT_EQ(stat_of(at("f")).st_mode & 07777, 0660u);
	// The group and mode have been checked by now. Only the comparison of ACL bytes needs setfacl,
	// as before and len mean nothing when no ACL was set.
	if (!has_acl) {
		const char* ci = std::getenv("CI");
		ASSERT_FALSE(ci && strcmp(ci, "true") == 0) << "setfacl (Debian acl) is missing";
		GTEST_SKIP() << "setfacl (Debian acl) is missing";
	}
	char after[256];
	ASSERT_EQ(getxattr(at("f").c_str(), "system.posix_acl_access", after, sizeof after), len);
	EXPECT_EQ(memcmp(before, after, static_cast<size_t>(len)), 0);
}

// The lock as QLockFile takes it: a live holder waited for, then named;
// a stale one taken over; typra's own gone after it.
TEST_F(rewrite, qts_lock_is_held_taken_over_and_released)
{
	char self[64] = "";
	{
		char target[4096];
		// readlink() adds no NUL, so one byte is kept free for it. The last part of the path is
		// the name a live lock of this process has to carry.
		const ssize_t k = readlink("/proc/self/exe", target, sizeof target - 1);
		ASSERT_GT(k, 0);
		target[k] = '\0';
		typra::copy(self, sizeof self, strrchr(target, '/') + 1);
	}
	char boot[64] = "";
	char machine[64] = "";
	char host[256] = "";
	gethostname(host, sizeof host);
	{
		size_t n = 0;
		// The file ends in a newline, which must go, since tail puts its own after each value.
		// Nothing read leaves an empty string.
		typra::read_file("/proc/sys/kernel/random/boot_id", boot, sizeof boot - 1, n);
		boot[n ? n - 1 : 0] = '\0';
		typra::read_file("/etc/machine-id", machine, sizeof machine - 1, n);
		machine[n ? n - 1 : 0] = '\0';
	}
	const pid_t gone = fork();
	if (gone == 0)
		_exit(0);
	// Once reaped, the pid belongs to no process, which is what a crashed holder leaves behind in
	// its lock.
	waitpid(gone, nullptr, 0);
	const std::string me = std::to_string(getpid());
	const std::string tail = std::string("\n") + host + "\n" + machine + "\n" + boot + "\n";
	struct lock {
		const char* name;
		std::string text;
		rewritten want;
	};
	// Each text changes one thing from the live holder's. "other_name" is a pid that now runs
	// another program, and "other_boot" a pid from before a restart; both are stale. "other_host"
	// and "empty" name no holder that can be checked here, so they stay held until they are 30 s
	// old, and these were just made.
	const lock cases[] = {
		{"live", me + "\n" + self + tail, rewritten::locked},
		{"gone", std::to_string(gone) + "\nlxqt-config-input" + tail, rewritten::done},
		{"other_name", me + "\nlxqt-config-input" + tail, rewritten::done},
		{"other_boot", me + "\n" + self + "\n" + host + "\n" + machine + "\nx\n",
			rewritten::done},
		// Another host's, as old as it is: only its age would tell.
		{"other_host", me + "\n" + self + "\nelsewhere\n" + machine + "\n" + boot + "\n",
			rewritten::locked},
		{"empty", "", rewritten::locked},
	};
	for (const lock& c : cases) {
		const std::string dir = at(c.name);
		ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
		put(dir + "/f", "typra=1\n", 0600);
		put(dir + "/f.lock", c.text, 0644);
		// The run's 150 ms are shorter than lock_wait_ms, 1500, so a held lock must be given up at
		// about 150. The bounds of 140 and 1000 below tell a real wait from none and from the full
		// 1500.
		typra::start_run(150);
		const long long start = typra::now_ms();
		line_edit e("5");
		EXPECT_EQ(run(dir + "/f", e, typra::lock_style::qlockfile), c.want)
			<< c.name << ": " << detail_;
		const long long took = typra::now_ms() - start;
		typra::stop_run();
		if (c.want == rewritten::locked) {
			EXPECT_EQ(contents(dir + "/f"), "typra=1\n") << c.name;
			// A lock that is held must come through untouched: neither removed nor rewritten with
			// typra's five lines.
			EXPECT_EQ(contents(dir + "/f.lock"), c.text) << c.name;
			EXPECT_GE(took, 140) << c.name << ": not waited for";
			EXPECT_LT(took, 1000) << c.name << ": waited past the run's budget";
		} else {
			EXPECT_EQ(contents(dir + "/f"), "typra=5\n") << c.name;
			EXPECT_EQ(names(dir), "f") << c.name;
		}
	}
	// detail_ still has the line of the last case, so "empty" has to stay last in the table. With
	// no name to give, the line says "another program" and leaves the pid out.
	EXPECT_EQ(std::string(detail_), at("empty/f") + " is being written by another program, " +
						"which holds f.lock; left alone");
	// With no time to wait the lock is still tried once, as the loop looks at the deadline only
	// after a failed take. The holder it then names comes from that one try.
	typra::start_run(0);
	line_edit e("5");
	put(at("live/f.lock"), me + "\n" + self + tail, 0644);
	EXPECT_EQ(run(at("live/f"), e, typra::lock_style::qlockfile), rewritten::locked);
	EXPECT_EQ(std::string(detail_), at("live/f") + " is being written by " + self + " (pid " +
						me + "), which holds f.lock; left alone");
}

// typra's own lock, while it writes: QLockFile's five lines, which Qt
// takes for a live holder's.
TEST_F(rewrite, its_own_lock_is_what_qlockfile_writes)
{
	put(at("f"), "typra=1\n", 0600);
	std::string held;
	// The lock is held only during the call, so its text is copied from within it, just before the
	// rename.
	io_.meanwhile = [&](const std::string& path) { held = contents(path + ".lock"); };
	line_edit e("5");
	ASSERT_EQ(run(at("f"), e, typra::lock_style::qlockfile), rewritten::done) << detail_;
	typra::lock_holder who{};
	// An age of 0 keeps the 30 s rule out, so the lock must pass as live by its pid, name, host
	// and boot.
	EXPECT_FALSE(typra::stale_lock(held.data(), held.size(), 0, who)) << held;
	EXPECT_EQ(who.pid, getpid());
	EXPECT_EQ(std::count(held.begin(), held.end(), '\n'), 5) << held;
	EXPECT_EQ(names(dir_), "f");
}

// A signal in the middle of the write ends typra only once the file is
// whole and nothing of typra's is left beside it.
TEST_F(rewrite, a_signal_mid_write_leaves_nothing_behind)
{
	const int signals[] = {SIGTERM, SIGINT, SIGHUP};
	for (const int sig : signals) {
		put(at("f"), "typra=1\n", 0600);
		// The signal is meant to kill, so each one gets a child of its own and the parent looks at
		// what is left.
		const pid_t child = fork();
		if (child == 0) {
			fake_rewrite io;
			// Sent while the temporary file and the lock both exist. It stays pending until
			// held_signals ends, and as that is declared before the lock it is destroyed after it:
			// the lock file is gone before the signal lands.
			io.meanwhile = [&](const std::string&) { kill(getpid(), sig); };
			line_edit e("5");
			char detail[256];
			const std::string path = at("f");
			const typra::rewrite_job job{
				path.c_str(), typra::lock_style::qlockfile, 1024};
			typra::rewrite(job, e, detail, sizeof detail, io);
			// Reached only when the signal was lost, and the parent then sees a normal exit
			// instead of a death by signal.
			_exit(0);
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
		EXPECT_EQ(contents(at("f")), "typra=5\n") << sig;
		EXPECT_EQ(names(dir_), "f") << sig;
	}
}

}  // namespace

namespace {

constexpr uid_t her = 65534;  // nobody: a user of the machine's own, no one's login

// As root in a folder of another user's: her files stay hers, and no link
// of hers leads root to a file that is not.
TEST_F(rewrite, as_root_another_users_files_stay_hers)
{
	if (geteuid() != 0) {
		const char* ci = std::getenv("CI");
		ASSERT_FALSE(ci && strcmp(ci, "true") == 0) << "needs root (run the tests as root)";
		GTEST_SKIP() << "needs root";
	}
	const std::string home = at("home");
	const std::string root = at("root");
	ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
	ASSERT_EQ(chown(home.c_str(), her, her), 0);
	put(root + "/system.conf", "typra=1\n", 0644);
	// lchown() gives her the link itself; chown() would follow it and hand root's file to her.
	auto hers = [&](const std::string& path) { ASSERT_EQ(lchown(path.c_str(), her, her), 0); };
	struct whose {
		const char* name;
		std::function<void(const std::string& d)> setup;
		rewritten want;
		const char* says;
	};
	const whose cases[] = {
		{"link_to_roots",
			[&](const std::string& d) {
				ASSERT_EQ(symlink((root + "/system.conf").c_str(),
						  (d + "/f").c_str()),
					0);
				hers(d + "/f");
			},
			rewritten::foreign,
			": a symbolic link to another user's file, not followed"},
		{"folder_link_to_roots",
			[&](const std::string& d) {
				// The case's folder is swapped for a link of hers to root's folder, so the
				// untrustworthy step is on the way to the file and not the file itself.
				ASSERT_EQ(rmdir(d.c_str()), 0);
				ASSERT_EQ(symlink(root.c_str(), d.c_str()), 0);
				hers(d);
			},
			rewritten::foreign,
			": a symbolic link to another user's file, not followed"},
		{"own0600",
			[&](const std::string& d) {
				put(d + "/f", "typra=1\n", 0600);
				hers(d + "/f");
			},
			rewritten::done, ""},
		{"link_to_own",
			[&](const std::string& d) {
				put(d + "/real", "typra=1\n", 0640);
				hers(d + "/real");
				ASSERT_EQ(symlink("real", (d + "/f").c_str()), 0);
				hers(d + "/f");
			},
			rewritten::done, ""},
	};
	for (const whose& c : cases) {
		const std::string dir = home + "/" + c.name;
		ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
		hers(dir);
		c.setup(dir);
		std::string lock_owner;
		// Noted during the write, since the lock file is gone once the call returns.
		io_.meanwhile = [&](const std::string& path) {
			lock_owner = std::to_string(stat_of(path + ".lock").st_uid);
		};
		line_edit e("5");
		EXPECT_EQ(run(dir + "/f", e, typra::lock_style::qlockfile), c.want)
			<< c.name << ": " << detail_;
		EXPECT_EQ(std::string(detail_), c.says[0] ? dir + "/f" + c.says : "") << c.name;
		// Checked for every case, the refused ones above all: root's file keeps its bytes and
		// mode, and no lock or temporary file turns up beside it.
		EXPECT_EQ(contents(root + "/system.conf"), "typra=1\n") << c.name;
		EXPECT_EQ(stat_of(root + "/system.conf").st_mode & 07777, 0644u) << c.name;
		EXPECT_EQ(names(root), "system.conf") << c.name;
		if (c.want != rewritten::done)
			continue;
		struct stat st = {};
		// stat() follows the link, so for link_to_own this is the real file, whose owner and mode
		// are the ones to keep.
		ASSERT_EQ(stat((dir + "/f").c_str(), &st), 0);
		EXPECT_EQ(st.st_uid, her) << c.name;
		EXPECT_EQ(st.st_gid, her) << c.name;
		EXPECT_EQ(st.st_mode & 07777, std::string(c.name) == "own0600" ? 0600u : 0640u)
			<< c.name;
		EXPECT_EQ(lock_owner, std::to_string(her)) << c.name << ": the lock is hers";
		EXPECT_EQ(contents(dir + "/f"), "typra=5\n") << c.name;
	}
	// The hook refers to lock_owner, which ended with its turn of the loop, so it must be dropped
	// before the next run calls it.
	io_.meanwhile = nullptr;
	// Missing folders and a new file: hers, the folders 0700.
	line_edit e("5");
	ASSERT_EQ(run(home + "/new/lxqt/f", e, typra::lock_style::qlockfile), rewritten::done)
		<< detail_;
	// Root makes all three, so without the change of owner they would be root's and she could not
	// use her own settings folder.
	for (const char* made : {"/new", "/new/lxqt", "/new/lxqt/f"}) {
		EXPECT_EQ(stat_of(home + made).st_uid, her) << made;
		EXPECT_EQ(stat_of(home + made).st_gid, her) << made;
	}
	EXPECT_EQ(stat_of(home + "/new/lxqt").st_mode & 07777, 0700u);
	EXPECT_EQ(names(home + "/new/lxqt"), "f");
}

// A file its reader can't read is refused, never replaced by a new one.
TEST_F(rewrite, an_unreadable_file_is_left_alone)
{
	if (geteuid() != 0) {
		const char* ci = std::getenv("CI");
		ASSERT_FALSE(ci && strcmp(ci, "true") == 0) << "needs root (run the tests as root)";
		GTEST_SKIP() << "needs root";
	}
	// In a folder of her own she may rename a new file over root's. Only the failed read stops
	// that, which makes this the case where a careless write would succeed.
	ASSERT_EQ(chown(dir_.c_str(), her, her), 0);
	put(at("f"), "typra=1\n", 0600);  // root's, in her folder
	const pid_t child = fork();
	if (child == 0) {
		// The group goes first: once the uid is no longer root's, the process may not change its
		// gid to hers. Exit code 2 tells this failure from a wrong outcome, 1.
		if (setresgid(her, her, her) != 0 || setresuid(her, her, her) != 0)
			_exit(2);
		line_edit e("5");
		char detail[256];
		const std::string path = at("f");
		const typra::rewrite_job job{path.c_str(), typra::lock_style::none, 1024};
		const rewritten r = typra::rewrite(job, e, detail, sizeof detail);
		// The child answers by its exit code, because a failed expectation in it would not be
		// counted in the parent.
		_exit(r == rewritten::unreadable && std::string(detail) ==
							    path + ": Permission denied; left alone"
				? 0
				: 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	EXPECT_EQ(contents(at("f")), "typra=1\n");
	EXPECT_EQ(stat_of(at("f")).st_uid, 0u);
	EXPECT_EQ(names(dir_), "f");
}

}  // namespace
