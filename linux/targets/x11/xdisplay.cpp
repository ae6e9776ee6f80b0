/*
 * Splits a display name at its last colon, since an IPv6 host has colons of its own. What precedes
 * it gives an optional protocol and the host, what follows gives the display number. The protocol
 * must agree with the kind of host, and is then dropped. On false the result may be partly filled
 * and must not be used.
 */
#include "linux/targets/x11/xdisplay.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace typra {

namespace {

// An empty range is refused, which rules out ":" and ":0." as names.
bool digits(const char* s, const char* end)
{
	if (s == end)
		return false;
	for (; s < end; ++s)
		if (*s < '0' || *s > '9')
			return false;
	return true;
}

// Stops once n reaches 100000, so it can't pass 999999 or overflow; the caller refuses such
// values.
int number(const char* s, const char* end)
{
	int n = 0;
	for (; s < end && n < 100000; ++s)
		n = n * 10 + (*s - '0');
	return n;
}

enum class via : uint8_t { any, local, tcp };

struct protocol {
	const char* name;
	via how;
};

constexpr protocol protocols[] = {
	{"unix", via::local}, {"tcp", via::tcp}, {"inet", via::tcp}, {"inet6", via::tcp}};

// The protocol/ before the host, if any; false for one typra can't use.
bool prefix(const char* name, const char* colon, via& how, const char*& host)
{
	how = via::any;
	host = name;
	const char* slash = strchr(name, '/');
	if (!slash || slash > colon)
		return true;
	const auto n = static_cast<size_t>(slash - name);
	// Lengths are compared first, so "inet6" is not taken for "inet".
	for (const protocol& p : protocols)
		if (strlen(p.name) == n && strncmp(name, p.name, n) == 0) {
			how = p.how;
			host = slash + 1;
			return true;
		}
	return false;
}

// N or N.SCREEN after the colon.
bool display_number(const char* num, int& n)
{
	const char* dot = strchr(num, '.');
	const char* end = dot ? dot : num + strlen(num);
	// The screen must be digits but is not kept: "10.2" gives 10.
	if (!digits(num, end) || (dot && !digits(dot + 1, dot + strlen(dot))))
		return false;
	n = number(num, end);
	return n < 100000;
}

}  // namespace

bool parse_display(const char* name, x_display& d)
{
	d = x_display{};
	const char* colon = name ? strrchr(name, ':') : nullptr;
	via how = via::any;
	const char* host = nullptr;
	if (!colon || !prefix(name, colon, how, host))
		return false;
	const char* host_end = colon;
	if (host_end > host && host_end[-1] == ':')
		return false;  // host::N is DECnet
	// Strips the brackets, so "[::1]:0" gives the host "::1".
	if (*host == '[' && host_end > host + 1 && host_end[-1] == ']') {
		++host;
		--host_end;
	}
	const auto host_len = static_cast<size_t>(host_end - host);
	// At most 63 characters, leaving room for the NUL.
	if (host_len >= sizeof d.host)
		return false;
	memcpy(d.host, host, host_len);
	d.host[host_len] = '\0';
	d.local = host_len == 0 || strcmp(d.host, "unix") == 0;
	// tcp/:N asks for a network connection to nowhere; unix/host:N for
	// another machine's socket.
	if (d.local ? how == via::tcp : how == via::local)
		return false;
	return display_number(colon + 1, d.number);
}

}  // namespace typra
