/*
 * Stands in for the system with maps that a test fills in before the call and lists it inspects
 * afterwards. Lookups answer from the maps with an errno value when an entry is missing. read()
 * and rewrite() use separate stores, files and user, so a user's file put in the wrong one isn't
 * found. Reloads and rewrites are recorded before their outcome is decided, which lets a test tell
 * a failed attempt from none.
 */
#ifndef TYPRA_LINUX_TARGETS_LABWC_LABWCIOFAKE_H
#define TYPRA_LINUX_TARGETS_LABWC_LABWCIOFAKE_H

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "linux/io/rewrite.h"
#include "linux/targets/labwc/labwcio.h"

// A recording fake system: processes, one socket's server, files in
// memory, and rewrite() as its contract says (edit, then holds() on what
// is read back), with each outcome that isn't the edit's to be forced.
class fake_labwc final : public typra::labwc_io {
public:
	struct proc {
		std::string name;
		unsigned owner;
		std::string args;  // NUL-separated, as /proc/PID/cmdline
	};
	struct server {
		int pid;
		unsigned owner;
	};
	std::map<std::string, std::string> vars;
	unsigned me = 1000;
	std::map<int, proc> procs;
	std::map<std::string, server> sockets;
	int cmdline_error = 0;
	// Files read with read(): the system's.
	std::map<std::string, std::string> files;
	// Checked before files, so an error here wins even when the file exists.
	std::map<std::string, int> read_errors;
	// The user's files, as rewrite() leaves them.
	std::map<std::string, std::string> user;
	std::map<std::string, typra::rewritten> forced;  // rewrite()'s outcome before any edit
	int read_back_error = 0;
	std::string read_back;  // what the read-back sees instead, when not empty
	int reload_error = 0;
	std::vector<int> reloaded;
	std::vector<std::string> rewrites;

	const char* env(const char* name) override
	{
		const auto it = vars.find(name);
		// The pointer leads into the map's string and lasts only until that variable is changed or
		// removed.
		return it == vars.end() || it->second.empty() ? nullptr : it->second.c_str();
	}
	unsigned uid() override { return me; }
	int peer(const char* path, typra::peer_cred& who) override
	{
		const auto it = sockets.find(path);
		if (it == sockets.end())
			return ECONNREFUSED;
		who.pid = it->second.pid;
		who.uid = static_cast<int>(it->second.owner);
		return 0;
	}
	int comm(int pid, char* name, size_t size) override
	{
		const auto it = procs.find(pid);
		if (it == procs.end())
			return ESRCH;
		std::strncpy(name, it->second.name.c_str(), size - 1);
		// strncpy() adds no NUL when the name fills the space.
		name[size - 1] = '\0';
		return 0;
	}
	int owner(int pid, unsigned& uid) override
	{
		const auto it = procs.find(pid);
		if (it == procs.end())
			return ESRCH;
		uid = it->second.owner;
		return 0;
	}
	// As system_peer's: E2BIG, the start kept, when it doesn't fit with its NUL.
	int cmdline(int pid, char* args, size_t size, size_t& n) override
	{
		const auto it = procs.find(pid);
		if (it == procs.end())
			return ENOENT;
		if (cmdline_error != 0)
			return cmdline_error;
		const std::string& a = it->second.args;
		// One byte is kept for the NUL: with a size of 10, 9 bytes fit whole, while 10 are cut to
		// 9 and reported as E2BIG.
		n = a.size() < size ? a.size() : size - 1;
		std::memcpy(args, a.data(), n);
		args[n] = '\0';
		return a.size() < size ? 0 : E2BIG;
	}
	int reload(int pid) override
	{
		reloaded.push_back(pid);
		return reload_error;
	}
	int read(const char* path, char* buf, size_t size, size_t& n) override
	{
		const auto e = read_errors.find(path);
		if (e != read_errors.end())
			return e->second;
		const auto it = files.find(path);
		if (it == files.end())
			return ENOENT;
		// No NUL is added here, so a file of exactly size bytes still fits.
		if (it->second.size() > size)
			return EFBIG;
		n = it->second.copy(buf, it->second.size());
		return 0;
	}
	typra::rewritten rewrite(const typra::rewrite_job& job, typra::file_edit& edit,
		char* detail, size_t size) override
	{
		const std::string path = job.path;
		rewrites.push_back(path);
		const auto f = forced.find(path);
		if (f != forced.end()) {
			say(detail, size, path + ": forced");
			return f->second;
		}
		// find() instead of indexing, so a refused edit doesn't leave an empty file behind.
		const auto it = user.find(path);
		const bool exists = it != user.end();
		const std::string old = exists ? it->second : "";
		// Leaves room for the text to grow beyond the job's limit.
		std::vector<char> out(job.most + 4096);
		char why[512] = "";
		const size_t n = edit.edit(
			old.data(), old.size(), exists, out.data(), out.size(), why, sizeof why);
		// A length of 0 means the edit refused, with the reason in why; the stored file stays as
		// it was.
		if (n == 0) {
			say(detail, size, path + " " + why);
			return typra::rewritten::refused;
		}
		// Stored before the read-back, so the unsure and not_hold outcomes leave the new text in
		// place.
		user[path] = std::string(out.data(), n);
		if (read_back_error != 0) {
			say(detail, size, path + " can't be read back: it may have changed");
			return typra::rewritten::unsure;
		}
		const std::string back = read_back.empty() ? user[path] : read_back;
		if (!edit.holds(back.data(), back.size(), why, sizeof why)) {
			say(detail, size, path + " does not hold " + why + " after writing it");
			return typra::rewritten::not_hold;
		}
		return typra::rewritten::done;
	}

private:
	static void say(char* detail, size_t size, const std::string& s)
	{
		// Cuts a long message to fit; size has to be at least 1.
		std::strncpy(detail, s.c_str(), size - 1);
		detail[size - 1] = '\0';
	}
};

#endif
