// The session bus exchange with a fake socket that serves the fuzz input as
// the bus's bytes, in chunks of a size the input chooses: typra reads only
// what the bus sent, ends, and every text of the outcome is NUL-terminated
// within its array. It succeeds only after the bus said OK, and calls the
// bus's refusal one only when it didn't.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "linux/io/dbus.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

class fake_bus final : public typra::dbus_io {
public:
	fake_bus(const uint8_t* bytes, size_t n, size_t chunk, bool hangup)
	    : bytes_(bytes), n_(n), chunk_(chunk), hangup_(hangup)
	{}
	std::string sent;
	std::string asked;      // the whole name typra asked for
	std::string connected;  // when the socket took it
	bool closed = false;

	// As the real socket: a name that doesn't fit sun_path is refused,
	// never cut.
	int connect(const char* name, bool abstract) override
	{
		asked = std::string(abstract ? "@" : "") + name;
		if (std::strlen(name) + (abstract ? 1 : 0) >= 108)
			return ENAMETOOLONG;
		connected = asked;
		return 0;
	}
	long send(const uint8_t* p, size_t n, long long /*deadline*/) override
	{
		sent.append(reinterpret_cast<const char*>(p), n);
		return static_cast<long>(n);
	}
	long receive(uint8_t* p, size_t n, long long /*deadline*/) override
	{
		if (at_ == n_)
			return hangup_ ? 0 : -ETIMEDOUT;
		size_t k = n_ - at_;
		if (chunk_ && k > chunk_)
			k = chunk_;
		if (k > n)
			k = n;
		std::memcpy(p, bytes_ + at_, k);
		at_ += k;
		return static_cast<long>(k);
	}
	long long now() override { return 0; }
	unsigned uid() override { return 1000; }
	void close() override { closed = true; }

private:
	const uint8_t* bytes_;
	size_t n_;
	size_t at_ = 0;
	size_t chunk_;
	bool hangup_;
};

template <size_t n> void terminated(const char (&s)[n])
{
	check(strnlen(s, n) < n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	// A byte of choices, the bus address up to a NUL (none: the runtime
	// directory's socket), then what the bus sends.
	const bool signal = data[0] & 1;
	const bool hangup = data[0] & 2;
	const size_t chunk = data[0] >> 2;
	const char* text = reinterpret_cast<const char*>(data + 1);
	const size_t address_len = strnlen(text, size - 1);
	const std::string address(text, address_len);
	const size_t skip = address_len + 1 < size - 1 ? address_len + 2 : size;
	const size_t n = size - skip;
	std::unique_ptr<uint8_t[]> bus(new uint8_t[n]);
	std::memcpy(bus.get(), data + skip, n);

	static const uint8_t body[] = {1, 0, 0, 0, 7};
	const typra::dbus_call call = {signal ? typra::dbus_signal : typra::dbus_method_call,
		signal ? nullptr : "ca.desrt.dconf", "/ca/desrt/dconf/Writer/user",
		"ca.desrt.dconf.Writer", "Change", "ay", body, sizeof body};
	fake_bus t(bus.get(), n, chunk, hangup);
	const typra::bus_outcome what = typra::dbus_exchange(
		t, address.empty() ? nullptr : address.c_str(), "/r", call, 2000);

	terminated(what.where);
	terminated(what.name);
	terminated(what.message);
	check(what.fault >= typra::bus_fault::none && what.fault <= typra::bus_fault::error);
	const std::string said(reinterpret_cast<const char*>(bus.get()), n);
	const bool okay = said.compare(0, 3, "OK ") == 0 && said.find("\r\n") != std::string::npos;
	if (what.fault == typra::bus_fault::none)
		check(okay);
	if (what.fault == typra::bus_fault::refused)
		check(!okay);
	// A name the socket refused as too long is named as such.
	if (!t.asked.empty() && t.connected.empty())
		check(what.fault == typra::bus_fault::connect && what.error == ENAMETOOLONG);
	if (!t.connected.empty()) {
		check(t.closed);
		check(t.sent.compare(0, 25, std::string("\0AUTH EXTERNAL 31303030\r\n", 25)) == 0);
	}

	char detail[300];
	check(typra::describe(what, detail, sizeof detail) < sizeof detail);
	terminated(detail);
	std::unique_ptr<char[]> none(new char[0]);
	check(typra::describe(what, none.get(), 0) == 0);
	return 0;
}
