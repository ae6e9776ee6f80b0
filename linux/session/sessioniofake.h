#ifndef TYPRA_LINUX_SESSION_SESSIONIOFAKE_H
#define TYPRA_LINUX_SESSION_SESSIONIOFAKE_H

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "linux/session/desktop.h"
#include "linux/session/sessionio.h"

// A system described by tables: variables, the sockets that answer and who
// serves them, processes, the desktops whose service is on the bus.
class fake_session final : public typra::session_io {
public:
	struct listener {
		int pid;
		int uid;
		const char* comm;
	};
	std::map<std::string, std::string> vars;
	unsigned self = 1000;
	std::map<std::string, unsigned> dirs;     // directories and their owners
	std::map<std::string, listener> sockets;  // by path; a refused one has pid -1
	std::vector<listener> processes;          // besides those serving sockets
	std::vector<std::string> listed;          // names of the sockets in runtime dirs
	unsigned bus = 0;                         // bits of the known desktops on the bus
	int bus_asked = 0;
	std::map<unsigned, std::string> users;

	int peer(const char* path, typra::peer_cred& who) override
	{
		const auto it = sockets.find(path);
		if (it == sockets.end())
			return ENOENT;
		if (it->second.pid < 0)
			return ECONNREFUSED;
		who = {it->second.pid, it->second.uid};
		return 0;
	}
	const listener* process(int pid) const
	{
		for (const auto& s : sockets)
			if (s.second.pid == pid && s.second.comm)
				return &s.second;
		for (const listener& p : processes)
			if (p.pid == pid)
				return &p;
		return nullptr;
	}
	int comm(int pid, char* name, size_t size) override
	{
		const listener* p = process(pid);
		if (!p)
			return ENOENT;
		std::strncpy(name, p->comm, size - 1);
		name[size - 1] = '\0';
		return 0;
	}
	int owner(int pid, unsigned& uid) override
	{
		const listener* p = process(pid);
		if (!p)
			return ENOENT;
		uid = static_cast<unsigned>(p->uid);
		return 0;
	}
	int cmdline(int /*pid*/, char* /*args*/, size_t /*size*/, size_t& n) override
	{
		n = 0;
		return ENOENT;
	}
	const char* env(const char* name) override
	{
		const auto it = vars.find(name);
		return it == vars.end() ? nullptr : it->second.c_str();
	}
	unsigned uid() override { return self; }
	bool vt() override { return false; }
	int dir_owner(const char* dir, unsigned& uid) override
	{
		const auto it = dirs.find(dir);
		if (it == dirs.end())
			return ENOENT;
		uid = it->second;
		return 0;
	}
	long next_wayland(const char* /*dir*/, long after) override
	{
		long least = -1;
		for (const std::string& name : listed) {
			const long n = typra::wayland_number(name.c_str());
			if (n > after && (least < 0 || n < least))
				least = n;
		}
		return least;
	}
	unsigned bus_owned(const char* /*address*/, const char* /*runtime_dir*/,
		const typra::signs* const* known, int n_known) override
	{
		++bus_asked;
		unsigned owned = 0;
		for (int i = 0; i < n_known; ++i)
			if (known[i]->bus_name && (bus & (1u << i)))
				owned |= 1u << i;
		return owned;
	}
	bool username(unsigned uid, char* name, size_t size) override
	{
		const auto it = users.find(uid);
		if (it == users.end())
			return false;
		std::strncpy(name, it->second.c_str(), size - 1);
		name[size - 1] = '\0';
		return true;
	}
};

#endif
