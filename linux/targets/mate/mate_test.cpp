/*
 * Looks up MATE's three keyboard keys in a stored dconf database held as hex, with no dconf
 * service running. Each case asks dconf_value for a key as one type; the right type must give the
 * stored value and another type must find nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "linux/store/dconf.h"
#include "tests/fakes/hex.h"

namespace {

// A database as dconf-service wrote it for org.mate.peripherals-keyboard's
// delay 500, rate 30 (both int32) and repeat true.
const char* const mate_db =
	"4756617269616e740000000000000000180000001c01000000000028090000000000000000000000"
	"030000000300000003000000030000000400000006000000070000004b50900b030000001c010000"
	"04004c002001000024010000a420f0cf060000002401000004007600280100002e0100008ae39a40"
	"080000002e01000008004c00380100003c010000d4b50200ffffffff3c01000001004c0040010000"
	"44010000b8a6623802000000440100000c004c0050010000540100001917c18c0600000054010000"
	"06007600600100006301000078f541bd040000006301000009004c006c0100007801000087edf8cc"
	"060000007801000005007600800100008601000081d12019000000008601000005004c008c010000"
	"900100006f72672f08000000726174651e00000000696465736b746f702f0000040000002f000000"
	"000000007065726970686572616c732f060000007265706561740000000000000100626b6579626f"
	"6172642f07000000010000000500000064656c6179000000f401000000696d6174652f0002000000";

// MATE's keys are int32: read as 'i', never as 'u'.
TEST(mate, reads_its_signed_keys_back)
{
	const std::vector<uint8_t> db = hex(mate_db);
	// Spelled out rather than taken from mate_schema, so a change to the schema's path doesn't
	// reach this test.
	const std::string k = "/org/mate/desktop/peripherals/keyboard/";
	struct {
		const char* key;
		char type;
		bool found;
		// A boolean true comes back as 1. Cases that find nothing expect 0.
		uint32_t value;
	} const cases[] = {
		{"delay", 'i', true, 500},
		{"rate", 'i', true, 30},
		{"repeat", 'b', true, 1},
		{"delay", 'u', false, 0},
		{"rate", 'b', false, 0},
	};
	for (const auto& c : cases) {
		// Zeroed for each case, so a failed lookup that wrote a value would show.
		uint32_t value = 0;
		EXPECT_EQ(typra::dconf_value(
				  db.data(), db.size(), (k + c.key).c_str(), c.type, value),
			c.found)
			<< c.key << " " << c.type;
		EXPECT_EQ(value, c.value) << c.key;
	}
}

}  // namespace
