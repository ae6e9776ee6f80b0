#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "linux/store/dconf.h"
#include "linux/targets/cinnamon/cinnamon.h"
#include "linux/targets/mate/mate.h"
#include "tests/fakes/hex.h"

namespace {

// The keys each dconf desktop gets for the fast and the slow preset.
TEST(dconf_keys, each_desktop_in_its_own_units)
{
	struct {
		const typra::dconf_schema* schema;
		uint16_t param;
		const char* want;
	} const cases[] = {
		{&typra::mate_schema, 0x0100, "repeat b 1, delay i 500, rate i 30"},
		{&typra::mate_schema, 0x011f, "repeat b 1, delay i 500, rate i 2"},
		{&typra::mate_schema, 0x0001, "repeat b 1, delay i 250, rate i 27"},  // 26.7
		{&typra::cinnamon_schema, 0x0100, "repeat b 1, delay u 500, repeat-interval u 33"},
		{&typra::cinnamon_schema, 0x011f, "repeat b 1, delay u 500, repeat-interval u 500"},
	};
	for (const auto& c : cases) {
		typra::dconf_key keys[typra::max_dconf_keys];
		const size_t n = typra::dconf_keys(*c.schema, typra::decode(c.param), keys);
		std::string got;
		for (size_t i = 0; i < n; ++i)
			got += std::string(i ? ", " : "") + keys[i].name + " " + keys[i].type +
			       " " + std::to_string(keys[i].number);
		EXPECT_EQ(got, c.want) << c.schema->desktop;
	}
}

// Changesets whose keys GNOME's don't cover, with GLib's own bytes
// (g_variant_get_data() of the a{smv}): a key whose value 8-byte
// alignment pads apart from 4-byte's, and a first entry, long enough for
// 2-byte offsets, after which the next one aligns to 8, not 4.
struct aligned {
	const char* name;
	std::vector<typra::dconf_key> keys;
	std::string glib;
};

void PrintTo(const aligned& a, std::ostream* os)
{
	*os << a.name;
}

const std::string long_name(250, 'a');
const std::string long_hex = [] {
	std::string h;
	for (int i = 0; i < 250; ++i)
		h += "61";
	return h;
}();

const aligned aligned_cases[] = {
	{"value_aligns_to_8", {{"defgh", 'u', 33}},
		"2f6b2f64656667680000000000000000210000000075000918"},
	{"entry_aligns_to_8", {{long_name.c_str(), 'i', 500}, {"c", 'b', 1}},
		"2f6b2f" + long_hex +
			"000000f4010000006900fe00000000000000002f6b2f6300000000010062000509011d01"},
};

class aligned_test : public testing::TestWithParam<aligned> {};

TEST_P(aligned_test, as_glib_writes_it)
{
	const aligned& c = GetParam();
	uint8_t out[512];
	const size_t n =
		typra::dconf_changeset("/k/", c.keys.data(), c.keys.size(), out, sizeof out);
	EXPECT_EQ(std::vector<uint8_t>(out, out + n), hex(c.glib.c_str()));
}

INSTANTIATE_TEST_SUITE_P(table, aligned_test, testing::ValuesIn(aligned_cases),
	[](const testing::TestParamInfo<aligned>& info) { return info.param.name; });

}  // namespace
