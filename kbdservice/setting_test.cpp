#include "kbdservice/setting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Characters a second for rate codes 00h-1Fh, as the PC AT BIOS documents them.
const double at_rates[32] = {30.0, 26.7, 24.0, 21.8, 20.0, 18.5, 17.1, 16.0, 15.0, 13.3, 12.0, 10.9,
	10.0, 9.2, 8.6, 8.0, 7.5, 6.7, 6.0, 5.5, 5.0, 4.6, 4.3, 4.0, 3.7, 3.3, 3.0, 2.7, 2.5, 2.3,
	2.1, 2.0};

TEST(decode, every_rate_code_gives_the_at_rate)
{
	for (int code = 0; code < 32; ++code) {
		const int period = typra::decode(0x0100 | code).period;
		// The published rate is rounded to 0.1, the period to whole ms.
		const double shortest = 1000.0 / (at_rates[code] + 0.05) - 0.5;
		const double longest = 1000.0 / (at_rates[code] - 0.05) + 0.5;
		EXPECT_GE(period, shortest) << "rate code " << code;
		EXPECT_LE(period, longest) << "rate code " << code;
	}
}

TEST(decode, rates_a_second_are_the_at_table)
{
	for (int code = 0; code < 32; ++code)
		EXPECT_EQ(typra::decode(0x0100 | code).rate_tenths,
			static_cast<int>(std::lround(at_rates[code] * 10)))
			<< "rate code " << code;
}

// A store of whole repeats a second gets the nearest, a half up: 26.7 is 27,
// 2.5 is 3, 2.1 is 2.
TEST(decode, the_whole_rate_is_the_nearest)
{
	for (int code = 0; code < 32; ++code)
		EXPECT_EQ(typra::decode(0x0100 | code).rate,
			static_cast<int>(std::lround(at_rates[code])))
			<< "rate code " << code;
}

TEST(decode, codes_come_through_as_given)
{
	const typra::setting s = typra::decode(0x0217);
	EXPECT_EQ(s.delay_code, 2);
	EXPECT_EQ(s.rate_code, 0x17);
	// Bits beyond the two codes are not theirs.
	EXPECT_EQ(typra::decode(0xFCE0).delay_code, 0);
	EXPECT_EQ(typra::decode(0xFCE0).rate_code, 0);
}

TEST(decode, preset_periods)
{
	EXPECT_EQ(typra::decode(0x0100).period, 33);
	EXPECT_EQ(typra::decode(0x011F).period, 500);
}

TEST(decode, four_delays)
{
	const int delays[4] = {250, 500, 750, 1000};
	for (int code = 0; code < 4; ++code)
		EXPECT_EQ(typra::decode(code << 8 | 0x1F).delay, delays[code]) << code;
}

TEST(decode, delay_and_rate_are_independent)
{
	EXPECT_EQ(typra::decode(0x0300).period, typra::decode(0x0000).period);
	EXPECT_EQ(typra::decode(0x001F).delay, typra::decode(0x0000).delay);
}

}  // namespace
