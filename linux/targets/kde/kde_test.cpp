#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "linux/io/dbus.h"
#include "linux/targets/kde/kde.h"
#include "tests/fakes/hex.h"

namespace {

// Expected bytes from GLib itself: GDBusMessage.to_blob().
TEST(kde, thenotificationiskconfigssignal)
{
	uint8_t body[256];
	const size_t bodysize = typra::kdenotifybody(body, sizeof body);
	const typra::dbuscall c = {typra::dbussignal, nullptr, "/kcminputrc",
		"org.kde.kconfig.notify", "ConfigChanged", "a{saay}", body, bodysize};
	uint8_t out[512];
	const size_t n = typra::dbusmessage(c, 2, out, sizeof out);
	EXPECT_EQ(std::vector<uint8_t>(out, out + n),
		hex("6c04010149000000020000005e00000001016f000b0000002f6b636d696e707574726300000000"
		    "00"
		    "02017300160000006f72672e6b64652e6b636f6e6669672e6e6f7469667900000801670007617b"
		    "73"
		    "6161797d00000000030173000d000000436f6e6669674368616e67656400000041000000000000"
		    "00"
		    "080000004b6579626f617264000000002d0000000b00000052657065617444656c6179000a0000"
		    "00"
		    "526570656174526174650000090000004b6579526570656174"));
}

struct ratetext {
	int tenths;
	const char* text;
};

const ratetext kderatecases[] = {{300, "30"}, {20, "2"}, {267, "26.7"}, {109, "10.9"}};

class kderatetest : public testing::TestWithParam<ratetext> {};

TEST_P(kderatetest, therateistheattablesasecond)
{
	const ratetext& c = GetParam();
	char out[16];
	typra::kderate(c.tenths, out, sizeof out);
	EXPECT_STREQ(out, c.text);
}

INSTANTIATE_TEST_SUITE_P(table, kderatetest, testing::ValuesIn(kderatecases));

}  // namespace
