// find_cookie against a model that walks the Xauthority entries with
// std::string: the first MIT-MAGIC-COOKIE-1 entry whose family is wild, or
// whose family and address are the key's, and whose number is empty or the
// key's. The first input byte picks the key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "linux/targets/x11/xauthority.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

struct model {
	const std::string& s;
	size_t at = 0;

	bool get16(unsigned& v)
	{
		if (s.size() - at < 2)
			return false;
		v = static_cast<unsigned>(static_cast<uint8_t>(s[at])) << 8 |
		    static_cast<uint8_t>(s[at + 1]);
		at += 2;
		return true;
	}
	bool get(std::string& f)
	{
		unsigned len = 0;
		if (!get16(len) || len > s.size() - at)
			return false;
		f = s.substr(at, len);
		at += len;
		return true;
	}
};

struct key {
	uint16_t family;
	std::string address;
	std::string number;
};

const key keys[] = {
	{typra::family_local, "box", "0"},
	{typra::family_local, "box", "10"},
	{typra::family_internet, std::string("\x7f\0\0\x01", 4), "0"},
	{typra::family_internet_6, std::string(16, '\0'), "1"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	const key& k = keys[data[0] % (sizeof keys / sizeof keys[0])];
	const std::vector<uint8_t> file(data + 1, data + size);
	const std::string s(file.begin(), file.end());

	bool want = false;
	std::string cookie;
	model m{s};
	for (;;) {
		unsigned family = 0;
		std::string address, number, name, value;
		if (!m.get16(family) || !m.get(address) || !m.get(number) || !m.get(name) ||
			!m.get(value))
			break;
		if ((family == typra::family_wild ||
			    (family == k.family && address == k.address)) &&
			(number.empty() || number == k.number) && name == typra::cookie_name) {
			want = true;
			cookie = value;
			break;
		}
	}

	const typra::xauth_key key{k.family, reinterpret_cast<const uint8_t*>(k.address.data()),
		k.address.size(), k.number.c_str()};
	const uint8_t* got = nullptr;
	size_t len = 0;
	check(typra::find_cookie(file.data(), file.size(), key, got, len) == want);
	if (want)
		check(std::string(reinterpret_cast<const char*>(got), len) == cookie);
	else
		check(got == nullptr && len == 0);
	return 0;
}
