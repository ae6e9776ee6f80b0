// XFCE's read-back from xfconfd's replies: a bus that accepts typra, answers
// Hello and the three SetProperty calls, then sends the fuzz input as the
// rest, in chunks of a size the input chooses. typra ends, its detail is
// NUL-terminated within its size, and it takes the setting as made only
// when the replies hold exactly what it set.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kbdservice/setting.h"
#include "linux/io/dbus.h"
#include "linux/io/dbusio.h"
#include "linux/targets/xfce/xfce.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

// A method return to serial, with a body of that signature.
std::string reply(uint32_t serial, const char* signature, const uint8_t* body, size_t n)
{
	uint8_t out[512];
	typra::dbus_writer w(out, sizeof out);
	w.byte('l');
	w.byte(typra::dbus_method_return);
	w.byte(0);
	w.byte(1);
	w.u32(static_cast<uint32_t>(n));
	w.u32(serial + 100);
	const auto fields = w.begin(8);
	w.align(8);
	w.byte(5);  // REPLY_SERIAL
	w.signature("u");
	w.u32(serial);
	if (signature) {
		w.align(8);
		w.byte(8);  // SIGNATURE
		w.signature("g");
		w.signature(signature);
	}
	w.end(fields);
	w.align(8);
	w.bytes(body, n);
	return std::string(reinterpret_cast<const char*>(out), w.used());
}

class fake_bus final : public typra::dbus_io {
public:
	fake_bus(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
	int connect(const char* /*name*/, bool /*abstract*/) override { return 0; }
	long send(const uint8_t* /*p*/, size_t n, long long /*deadline*/) override
	{
		return static_cast<long>(n);
	}
	long receive(uint8_t* p, size_t n, long long /*deadline*/) override
	{
		if (at_ == bytes_.size())
			return -ETIMEDOUT;
		size_t k = bytes_.size() - at_;
		k = chunk_ && k > chunk_ ? chunk_ : k;
		k = k > n ? n : k;
		std::memcpy(p, bytes_.data() + at_, k);
		at_ += k;
		return static_cast<long>(k);
	}
	long long now() override { return 0; }
	unsigned uid() override { return 1000; }
	void close() override {}

private:
	std::string bytes_;
	size_t at_ = 0;
	size_t chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
		return 0;
	// A byte for the chunks' size, one for the detail's, then the replies
	// to the three GetProperty calls (serials 5 to 7) as the bus sends them.
	const size_t chunk = data[0];
	const size_t detail_size = data[1];
	std::string bus = "OK 1234deadbeef\r\n";
	for (uint32_t serial = 1; serial <= 4; ++serial)
		bus += reply(serial, nullptr, nullptr, 0);
	bus.append(reinterpret_cast<const char*>(data + 2), size - 2);
	fake_bus t(bus, chunk);
	char detail[256];
	std::memset(detail, 'x', sizeof detail);
	const bool ok = typra::xfconf_write(
		t, nullptr, "/r", 2000, typra::decode(0x0100), detail, detail_size);
	if (detail_size > 0 && !ok)
		check(strnlen(detail, detail_size) < detail_size);
	check(detail_size == sizeof detail || detail[detail_size] == 'x');
	if (ok) {
		// The three values typra set are in the input, as a variant
		// serializes them (a signature, a pad byte, the value) in either
		// byte order.
		static const uint8_t values[][8] = {{1, 'b', 0, 0, 1, 0, 0, 0},
			{1, 'i', 0, 0, 0xf4, 1, 0, 0}, {1, 'i', 0, 0, 30, 0, 0, 0},
			{1, 'b', 0, 0, 0, 0, 0, 1}, {1, 'i', 0, 0, 0, 0, 1, 0xf4},
			{1, 'i', 0, 0, 0, 0, 0, 30}};
		const uint8_t* in = data + 2;
		const size_t n = size - 2;
		const auto holds = [&](const uint8_t* v) {
			for (size_t i = 0; i + 8 <= n; ++i)
				if (std::memcmp(in + i, v, 3) == 0 &&
					std::memcmp(in + i + 4, v + 4, 4) == 0)
					return true;
			return false;
		};
		for (int i = 0; i < 3; ++i)
			check(holds(values[i]) || holds(values[i + 3]));
	}
	return 0;
}
