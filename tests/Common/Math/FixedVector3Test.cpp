/*
 * Pins the conversion between world floats and 64-bit fixed-point positions, where about
 * 671088.625 units make one world unit, so 2^26 units are roughly 100. Going in, a half is added
 * and the fraction is cut off towards zero; going out, the value is divided and rounded to float.
 * The two directions are therefore not exact inverses, and the expected numbers record the small
 * differences. Arithmetic works on the integers, with float offsets converted before they are
 * added or subtracted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "Common/Math/FixedVector3.h"

using namespace Common;

TEST(FixedVector3, FromVector3RoundsByHalfThenTruncatesTowardZero)
{
    struct Case
    {
        float world;
        int64_t fixed;
    };
    const Case cases[] = {
        {100.0f, 67108863}, // 67108862.5 + 0.5 is exactly 67108863
        {-1.3f, -872414},   // -872414.68 truncates toward zero, not down
        {0.0000001f, 0},    // 0.067 + 0.5 stays below 1
        {0.0f, 0},
        {1.0f, 671089},       // 671089.125
        {-100.0f, -67108862}, // -67108862.5 + 0.5
        {50.0f, 33554431},    // 33554431.75
        {-0.0000001f, 0},     // -0.067 + 0.5 = 0.43
        {-0.000001f, 0},      // -0.67 + 0.5 = -0.17 truncates to 0
        {-0.000002f, 0},      // -1.34 + 0.5 = -0.84 truncates to 0
        {-0.000003f, -1},     // -2.01 + 0.5 = -1.51
        {1000000.0f, 671088625000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FixedVector3::FromWorld(c.world), c.fixed) << c.world;
        // Only x and z are checked, because y gets the negated value and its result is not simply
        // the negated number.
        const FixedVector3 p = FixedVector3::FromVector3(Vector3(c.world, -c.world, c.world));
        EXPECT_EQ(p.x, c.fixed) << c.world;
        EXPECT_EQ(p.z, c.fixed) << c.world;
    }
    // Truncation toward zero is not symmetric around zero: -1.3 and 1.3 differ by one unit.
    EXPECT_EQ(FixedVector3::FromWorld(1.3f), 872415);
}

TEST(FixedVector3, UnrepresentableValuesGiveTheMinimum)
{
    // Casting NaN or a value out of range to an integer is undefined in plain C++, so the result
    // is pinned here: the minimum for each of them, even for the large positive values.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
    for (float value : values)
        EXPECT_EQ(FixedVector3::FromWorld(value), std::numeric_limits<int64_t>::min()) << value;
    // Far beyond any map, yet still inside the 64-bit range.
    EXPECT_EQ(FixedVector3::FromWorld(1e13f), int64_t(6710886134551281664));
}

TEST(FixedVector3, ToVector3DividesAndRoundsToFloat)
{
    struct Case
    {
        int64_t fixed;
        float world;
    };
    // The last row shows the loss of a round trip: 1.0 becomes 671089 units, which come back as
    // 1.0000006.
    const Case cases[] = {
        {int64_t(1) << 26, 100.0f}, // 100.0000023 rounds to the float 100
        {int64_t(1) << 25, 50.0f},  {-872414, -1.29999816f}, {0, 0.0f}, {671089, 1.0000006f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FixedVector3::ToWorld(c.fixed), c.world) << c.fixed;
        EXPECT_EQ(FixedVector3(c.fixed, 0, c.fixed).ToVector3(), Vector3(c.world, 0.0f, c.world)) << c.fixed;
    }
}

TEST(FixedVector3, ArithmeticIsComponentWiseAndWraps)
{
    const FixedVector3 a(10, -20, 30);
    const FixedVector3 b(1, 2, -3);
    EXPECT_EQ(a.Add(b), FixedVector3(11, -18, 27));
    EXPECT_EQ(a.Subtract(b), FixedVector3(9, -22, 33));
    // The offset is converted first and then added as integers: 10 + 671089 = 671099 and -20 -
    // 872414 = -872434.
    EXPECT_EQ(AddOffsetToPosition(a, Vector3(1.0f, -1.3f, 100.0f)), FixedVector3(671099, -872434, 67108893));
    EXPECT_EQ(a.SubtractVector3(Vector3(1.0f, -1.3f, 100.0f)),
              FixedVector3(10 - 671089, -20 + 872414, 30 - 67108863));
    const int64_t maximum = std::numeric_limits<int64_t>::max();
    // Signed overflow is undefined for ordinary C++ integers, yet callers may count on this
    // result: one past the maximum is the minimum.
    EXPECT_EQ(FixedVector3(maximum, 0, 0).Add(FixedVector3(1, 0, 0)).x, std::numeric_limits<int64_t>::min());
    FixedVector3 copy;
    copy.Copy(a);
    EXPECT_EQ(copy, a);
}

TEST(FixedVector3, CellCentreGoesThroughFloatsAndBack)
{
    struct Case
    {
        int32_t x;
        int32_t y;
        Vector3 origin;
        FixedVector3 expected;
    };
    // A cell is 100 world units wide, so cell (1, 2) has its centre at (150, 250). 150 gives
    // 100663293.75, and with the half added and the fraction cut, 100663294. The origin is added
    // in world units before the conversion: 1000 + 50 = 1050 gives 704643056.
    const Case cases[] = {
        // 2^25 becomes 50.0 world units, which converts back to 33554431, not 2^25.
        {0, 0, Vector3(0, 0, 0), FixedVector3(33554431, 33554431, 0)},
        {1, 2, Vector3(0, 0, 0), FixedVector3(100663294, 167772156, 0)},
        {0, 0, Vector3(1000, 0, -7), FixedVector3(704643056, 33554431, -4697619)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellCentreToPosition(c.x, c.y, Quaternion::Identity(), c.origin), c.expected)
            << c.x << "," << c.y;

    // A grid turned half a turn about z puts cell (0, 0) at (-50, -50).
    const Quaternion halfTurn(0.0f, 0.0f, 1.0f, 0.0f);
    // The added half makes negative results one unit smaller in size: -50 gives -33554431.25 +
    // 0.5, cut to -33554430, while +50 gives 33554431.
    EXPECT_EQ(CellCentreToPosition(0, 0, halfTurn, Vector3(0, 0, 0)), FixedVector3(-33554430, -33554430, 0));
}
