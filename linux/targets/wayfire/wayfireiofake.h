/*
 * Stands in for the system in tests: a test fills vars and there, and the two overrides look names
 * and paths up in them.
 */
#ifndef TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIREIOFAKE_H
#define TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIREIOFAKE_H

#include <map>
#include <set>
#include <string>

#include "linux/targets/wayfire/wayfireio.h"

// Variables and the paths there are, from tables.
class fake_wayfire final : public typra::wayfire_io {
public:
	std::map<std::string, std::string> vars;
	std::set<std::string> there;

	const char* env(const char* name) override
	{
		const auto it = vars.find(name);
		// An empty value must read as unset, as the interface promises. The pointer holds until
		// that entry changes.
		return it == vars.end() || it->second.empty() ? nullptr : it->second.c_str();
	}
	bool exists(const char* path) override { return there.count(path) != 0; }
};

#endif
