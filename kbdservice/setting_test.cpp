#include "kbdservice/setting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Characters a second for rate codes 00h-1Fh, as the PC AT BIOS documents them.
const double atrates[32] = {30.0, 26.7, 24.0, 21.8, 20.0, 18.5, 17.1, 16.0, 15.0, 13.3, 12.0, 10.9,
	10.0, 9.2, 8.6, 8.0, 7.5, 6.7, 6.0, 5.5, 5.0, 4.6, 4.3, 4.0, 3.7, 3.3, 3.0, 2.7, 2.5, 2.3,
	2.1, 2.0};

TEST(decode, everyratecodegivestheatrate)
{
	for (int code = 0; code < 32; ++code) {
		const int period = typra::decode(0x0100 | code).period;
		// The published rate is rounded to 0.1, the period to whole ms.
		const double shortest = 1000.0 / (atrates[code] + 0.05) - 0.5;
		const double longest = 1000.0 / (atrates[code] - 0.05) + 0.5;
		EXPECT_GE(period, shortest) << "rate code " << code;
		EXPECT_LE(period, longest) << "rate code " << code;
	}
}

TEST(decode, ratesasecondaretheattable)
{
	for (int code = 0; code < 32; ++code)
		EXPECT_EQ(typra::decode(0x0100 | code).ratetenths,
			static_cast<int>(std::lround(atrates[code] * 10)))
			<< "rate code " << code;
}

TEST(decode, codescomethroughasgiven)
{
	const typra::setting s = typra::decode(0x0217);
	EXPECT_EQ(s.delaycode, 2);
	EXPECT_EQ(s.ratecode, 0x17);
	// Bits beyond the two codes are not theirs.
	EXPECT_EQ(typra::decode(0xFCE0).delaycode, 0);
	EXPECT_EQ(typra::decode(0xFCE0).ratecode, 0);
}

TEST(decode, presetperiods)
{
	EXPECT_EQ(typra::decode(0x0100).period, 33);
	EXPECT_EQ(typra::decode(0x011F).period, 500);
}

TEST(decode, fourdelays)
{
	const int delays[4] = {250, 500, 750, 1000};
	for (int code = 0; code < 4; ++code)
		EXPECT_EQ(typra::decode(code << 8 | 0x1F).delay, delays[code]) << code;
}

TEST(decode, delayandrateareindependent)
{
	EXPECT_EQ(typra::decode(0x0300).period, typra::decode(0x0000).period);
	EXPECT_EQ(typra::decode(0x001F).delay, typra::decode(0x0000).delay);
}

}  // namespace
