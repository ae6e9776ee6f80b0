#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "linux/store/dconf.h"
#include "linux/targets/cinnamon/cinnamon.h"
#include "linux/targets/mate/mate.h"

namespace {

// The keys each dconf desktop gets for the fast and the slow preset.
TEST(dconfkeys, eachdesktopinitsownunits)
{
	struct {
		const typra::dconfschema* schema;
		uint16_t param;
		const char* want;
	} const cases[] = {
		{&typra::mateschema, 0x0100, "repeat b 1, delay i 500, rate i 30"},
		{&typra::mateschema, 0x011f, "repeat b 1, delay i 500, rate i 2"},
		{&typra::cinnamonschema, 0x0100, "repeat b 1, delay u 500, repeat-interval u 33"},
		{&typra::cinnamonschema, 0x011f, "repeat b 1, delay u 500, repeat-interval u 500"},
	};
	for (const auto& c : cases) {
		typra::dconfkey keys[typra::maxdconfkeys];
		const size_t n = typra::dconfkeys(*c.schema, typra::decode(c.param), keys);
		std::string got;
		for (size_t i = 0; i < n; ++i)
			got += std::string(i ? ", " : "") + keys[i].name + " " + keys[i].type +
			       " " + std::to_string(keys[i].number);
		EXPECT_EQ(got, c.want) << c.schema->desktop;
	}
}

}  // namespace
