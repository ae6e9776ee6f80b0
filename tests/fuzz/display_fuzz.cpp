// parse_display against a model that takes the name apart with std::string:
// [protocol/]host:number[.screen], the number below 100000, IPv6 hosts in
// brackets, an empty host or "unix" this machine's socket.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "linux/targets/x11/xdisplay.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

// False for an empty string, so ":" and ":0." are both refused.
bool digits(const std::string& s)
{
	return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

struct parsed {
	bool ok;
	std::string host;
	bool local;
	int number;
};

// Cuts the name at its last colon, then takes the protocol and the brackets off the host before
// judging it.
parsed model(const std::string& name)
{
	const parsed no{false, "", false, 0};
	// The last colon, as an IPv6 host has its own: "[::1]:0" gives "[::1]" and "0".
	const size_t colon = name.rfind(':');
	if (colon == std::string::npos)
		return no;
	std::string host = name.substr(0, colon);
	const std::string num = name.substr(colon + 1);

	std::string protocol;
	const size_t slash = host.find('/');
	if (slash != std::string::npos) {
		protocol = host.substr(0, slash);
		host = host.substr(slash + 1);
		if (protocol != "unix" && protocol != "tcp" && protocol != "inet" &&
			protocol != "inet6")
			return no;
	}
	if (!host.empty() && host.back() == ':')
		return no;  // DECnet
	if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
		host = host.substr(1, host.size() - 2);
	// Measured without brackets; an equal size is refused, as the NUL needs a byte.
	if (host.size() >= sizeof typra::x_display{}.host)
		return no;
	const bool local = host.empty() || host == "unix";
	// The protocol must suit the host: "tcp/:0" and "unix/box:0" are refused, "unix/:0" and
	// "tcp/box:0" pass.
	if (local ? protocol == "tcp" || protocol == "inet" || protocol == "inet6"
		  : protocol == "unix")
		return no;

	const size_t dot = num.find('.');
	const std::string display = num.substr(0, dot);
	if (!digits(display) || (dot != std::string::npos && !digits(num.substr(dot + 1))))
		return no;
	// Leading zeros don't count towards the five digits: "000012" is 12 and "100000" is refused.
	// All zeros leave "", taken as 0 below. The limit also keeps std::stoi from overflowing.
	const size_t first = display.find_first_not_of('0');
	const std::string significant = first == std::string::npos ? "" : display.substr(first);
	if (significant.size() > 5)
		return no;
	return {true, host, local, significant.empty() ? 0 : std::stoi(significant)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// DISPLAY is a C string: it ends at the first NUL.
	const std::string name(reinterpret_cast<const char*>(data),
		strnlen(reinterpret_cast<const char*>(data), size));
	typra::x_display d{};
	// No byte starts as NUL, so a host left unterminated can't pass the length check by luck.
	std::memset(&d, 'x', sizeof d);
	const bool ok = typra::parse_display(name.c_str(), d);
	const parsed want = model(name);
	check(ok == want.ok);
	// After a refusal, what d holds is not checked.
	if (!ok)
		return 0;
	const size_t len = strnlen(d.host, sizeof d.host);
	check(len < sizeof d.host);
	check(std::string(d.host, len) == want.host);
	check(d.local == want.local && d.number == want.number);
	return 0;
}
