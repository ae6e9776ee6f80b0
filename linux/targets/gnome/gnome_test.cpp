/*
 * Checks both directions of the dconf format against fixed bytes: the changeset that
 * gnome_changeset writes for a setting, and the values that dconf_value reads from a stored
 * database. The hex strings are turned into bytes by hex, so nothing here needs a running dconf
 * service. Both parts also cover refusal, with a buffer too small on one side and wrong keys,
 * types, sizes or a changed header on the other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "linux/store/dconf.h"
#include "linux/targets/gnome/gnome.h"
#include "tests/fakes/hex.h"

namespace {

// Expected bytes from GLib itself: GVariant.get_data().
// The changeset's bytes up to repeat-interval's value, then the value, then the tail.
const char* const changeset_head =
	"2f6f72672f676e6f6d652f6465736b746f702f7065726970686572616c732f6b6579626f6172642f726570"
	"6561740000010062002f0000002f6f72672f676e6f6d652f6465736b746f702f7065726970686572616c73"
	"2f6b6579626f6172642f64656c6179000000f40100000075002e2f6f72672f676e6f6d652f6465736b746f"
	"702f7065726970686572616c732f6b6579626f6172642f7265706561742d696e74657276616c00";

struct changeset {
	// Delay code in the high byte, rate code in the low one, as decode takes them.
	uint16_t param;
	const char* interval;
};

// The interval is the period as a little-endian 32-bit number: 0x0100 gives 33 ms, 0x21, so
// 21000000; 0x011f gives 500 ms, 0x1f4, so f4010000. Both share delay code 1, which lets one head
// serve both rows.
const changeset changeset_cases[] = {{0x0100, "21000000"}, {0x011f, "f4010000"}};

class changeset_test : public testing::TestWithParam<changeset> {};

TEST_P(changeset_test, the_changeset_is_gvariants)
{
	const changeset& c = GetParam();
	uint8_t out[512];
	const size_t n = typra::gnome_changeset(typra::decode(c.param), out, sizeof out);
	const std::string want = std::string(changeset_head) + c.interval + "007500383570b0";
	EXPECT_EQ(std::vector<uint8_t>(out, out + n), hex(want.c_str())) << c.interval;
	// One byte short of the full length must give 0, not a cut changeset. This call may overwrite
	// out, since its bytes were compared above.
	EXPECT_EQ(typra::gnome_changeset(typra::decode(c.param), out, n - 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(table, changeset_test, testing::ValuesIn(changeset_cases));

// A database as dconf-service wrote it for repeat true, delay 500 and
// repeat-interval 33.
const char* const dconf_db =
	"4756617269616e740000000000000000180000001c01000000000028090000000000000002000000"
	"04000000060000000600000006000000080000000900000009000000b988fdda050000001c010000"
	"08004c002401000028010000e87e203008000000280100000600760030010000330100003aa682bb"
	"08000000330100000f007600480100004e0100004b50900b060000004e01000004004c0054010000"
	"580100007617136d0800000058010000050076006001000066010000b0b724300300000066010000"
	"06004c006c01000070010000d4b50200ffffffff7001000001004c007401000078010000678a5749"
	"00000000780100000c004c008401000088010000076e9f42070000008801000009004c0094010000"
	"a00100006465736b746f702f0700000072657065617400000100627265706561742d696e74657276"
	"616c0000000000002100000000756f72672f00000500000064656c6179000000f40100000075676e"
	"6f6d652f000000002f000000030000007065726970686572616c732f080000006b6579626f617264"
	"2f000000040000000100000002000000";

TEST(gnome, reads_the_key_back_from_dconfs_database)
{
	const std::vector<uint8_t> db = hex(dconf_db);
	const std::string k = "/org/gnome/desktop/peripherals/keyboard/";
	// After the three keys that are found, each row spoils one thing: the type asked for, the
	// key's last part, its directory, its leading slash, or the size.
	struct {  // NOLINT(clang-analyzer-optin.performance.Padding): a table
		std::string key;
		char type;
		size_t size;
		bool found;
		uint32_t value;
	} const cases[] = {
		{k + "delay", 'u', db.size(), true, 500},
		{k + "repeat-interval", 'u', db.size(), true, 33},
		{k + "repeat", 'b', db.size(), true, 1},
		{k + "repeat", 'u', db.size(), false, 0},
		{k + "interval", 'u', db.size(), false, 0},
		{"/org/gnome/desktop/keyboard/delay", 'u', db.size(), false, 0},
		{"org/gnome/desktop/peripherals/keyboard/delay", 'u', db.size(), false, 0},
		{k + "delay", 'u', 200, false, 0},  // cut short
		{k + "delay", 'u', 20, false, 0},
	};
	for (const auto& c : cases) {
		uint32_t value = 0;
		// The buffer stays whole and only the size passed shrinks, so the short rows pass only if
		// the reader goes by that size.
		EXPECT_EQ(typra::dconf_value(db.data(), c.size, c.key.c_str(), c.type, value),
			c.found)
			<< c.key << " " << c.size;
		// A failed lookup must leave value at the 0 it started with.
		EXPECT_EQ(value, c.value) << c.key;
	}
	std::vector<uint8_t> bigendian = db;
	// Only the first byte differs from the database whose delay was found above, so the refusal
	// can come from nothing else.
	bigendian[0] = 'r';
	uint32_t value = 0;
	EXPECT_FALSE(typra::dconf_value(
		bigendian.data(), bigendian.size(), (k + "delay").c_str(), 'u', value));
}

}  // namespace
