// Half floats: truncation, overflow, subnormals and NaN on the way in, exact on the way back.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Common/Math/HalfFloat.h"

TEST(HalfFloatTest, FloatsBecomeHalvesByTruncation)
{
    struct SCase
    {
        float value;
        uint16_t half;
    };
    // Extra mantissa bits are dropped, not rounded: 65520 lies halfway between 65504 and 65536 and
    // stays 0x7BFF, where rounding to nearest would give infinity. Negative values too small for a
    // subnormal lose their sign and become 0x0000.
    const SCase cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7BFF},
        {65536.0f, 0x7C00},
        {-1e10f, 0xFC00},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        {1.000732421875f, 0x3C00},
        {1.0009765625f, 0x3C01},
        {0.333333343f, 0x3555},
        {6.103515625e-05f, 0x0400},
        {6.0975551605224609e-05f, 0x03FF},
        {std::ldexp(1.0f, -24), 0x0001},
        {-std::ldexp(1.0f, -24), 0x8001},
        {std::ldexp(1.0f, -25), 0x0000},
        {-1e-9f, 0x0000},
        {-0.0f, 0x0000},
        {0.0f, 0x0000},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Common::FloatToHalf(c.value), c.half);
    }
}

TEST(HalfFloatTest, NaNsStayNaNs)
{
    // In these patterns apart from 0x7FC00000 only low mantissa bits are set. Cutting those off
    // alone would leave a zero mantissa, which means infinity, so a bit has to be kept set.
    for (const uint32_t bits : {0x7F800001u, 0x7FC00000u, 0xFF800001u, 0x7F801FFFu})
    {
        SCOPED_TRACE(bits);
        const uint16_t half = Common::FloatToHalf(std::bit_cast<float>(bits));
        EXPECT_EQ(half & 0x7C00u, 0x7C00u);
        EXPECT_NE(half & 0x03FFu, 0u);
        EXPECT_EQ(half >> 15, bits >> 31);
        EXPECT_TRUE(std::isnan(Common::HalfToFloat(half)));
    }
}

TEST(HalfFloatTest, EveryHalfThatIsNotANaNRoundTrips)
{
    // The counter is wider than 16 bits because a uint16_t could not pass 0xFFFF and the loop
    // would not end.
    for (uint32_t half = 0; half <= 0xFFFF; ++half)
    {
        const float value = Common::HalfToFloat(uint16_t(half));
        const bool nan = (half & 0x7C00u) == 0x7C00u && (half & 0x3FFu) != 0;
        ASSERT_EQ(std::isnan(value), nan) << half;
        // NaNs are skipped because their mantissa need not survive, and 0x8000 because it does not
        // come back as itself.
        if (nan || half == 0x8000)
            continue;
        ASSERT_EQ(Common::FloatToHalf(value), half) << half;
    }
    EXPECT_EQ(Common::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(Common::HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(Common::HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(Common::HalfToFloat(0x8000), -0.0f);
    // Needed besides the comparison above, since -0.0 equals 0.0 and that line would pass for
    // either sign.
    EXPECT_TRUE(std::signbit(Common::HalfToFloat(0x8000)));
    // Minus zero is below every subnormal: it comes back as +0.
    EXPECT_EQ(Common::FloatToHalf(Common::HalfToFloat(0x8000)), 0x0000);
}
