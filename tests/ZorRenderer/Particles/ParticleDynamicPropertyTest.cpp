// Dynamic properties: each kind's value at pinned parameters, the segment search, key data that
// cannot hold a segment, and values read over life with each particle's own stored random.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Common/Math/HalfFloat.h"
#include "ZorRenderer/Particles/ParticleArrays.h"
#include "ZorRenderer/Particles/ParticleDynamicProperty.h"
#include "ZorRenderer/Particles/ParticleRandom.h"

using namespace ZorRenderer;

namespace
{
// The keys go in as plain floats in the order given, with no check that they form whole keys, so
// broken key lists can be built as easily as sound ones. The constants a and b serve the kinds
// without keys, and a is also what a keyed kind falls back to when it has no key at all.
ParticleDynamicProperty Curve(uint32_t type, std::initializer_list<float> keys, float a = 0.0f,
                              float b = 0.0f)
{
    ParticleDynamicProperty property;
    property.m_eType = type;
    property.m_fA = a;
    property.m_fB = b;
    for (const float key : keys)
        property.m_keys.Add(key);
    return property;
}
} // namespace

TEST(ParticleDynamicPropertyTest, EachKindGivesItsValue)
{
    using P = ParticleDynamicProperty;
    // Linear keys are (time, value) pairs, so this curve runs from 0 to 10 and gives 2.5 at time
    // 0.25.
    const P linear = Curve(P::LinearKeys, {0, 0, 1, 10});
    // Also (time, value) pairs, but the keys at -0.5 and 1.5 only shape the curve: the drawn
    // segment lies between times 0 and 1.
    const P spline = Curve(P::SplineKeys, {-0.5f, 0, 0, 0, 1, 1, 1.5f, 1});
    // Random kinds use triples of time, first value and second value, and r blends the two curves.
    // At time 0.5 the first gives 5 and the second 12, so r 0.5 gives 8.5.
    const P randomLinear = Curve(P::RandomLinearKeys, {0, 0, 4, 1, 10, 20});
    const P randomSpline = Curve(P::RandomSplineKeys, {-0.5f, 0, 0, 0, 0, 0, 1, 1, 3, 1.5f, 1, 3});
    struct SCase
    {
        const char* name;
        P property;
        float t;
        float r;
        float value;
    };
    // The rows with broken keys pin the fallback, which is a stored value and not an error. Past
    // the last key the last value holds; two keys at the same time 0.5 give the first one's value
    // 2 at time 0.25. A lone random key (0, 1, 3) still blends its two values, so r 0.5 gives 2.
    const SCase cases[] = {
        {"constant", Curve(P::Constant, {}, 7, 9), 0.5f, 0.5f, 7.0f},
        {"random range at 0.25", Curve(P::RandomRange, {}, 2, 4), 0.9f, 0.25f, 2.5f},
        {"linear at 0.25", linear, 0.25f, 0.0f, 2.5f},
        {"linear at 1", linear, 1.0f, 0.0f, 10.0f},
        {"linear past 1 is clamped", linear, 1.5f, 0.0f, 10.0f},
        {"linear before 0 is clamped", linear, -3.0f, 0.0f, 0.0f},
        {"spline at 0", spline, 0.0f, 0.0f, 0.0f},
        {"spline at 0.5", spline, 0.5f, 0.0f, 0.5f},
        {"spline at 1", spline, 1.0f, 0.0f, 1.0f},
        {"random linear r 0 follows the first curve", randomLinear, 0.5f, 0.0f, 5.0f},
        {"random linear r 1 follows the second", randomLinear, 0.5f, 1.0f, 12.0f},
        {"random linear r 0.5 between", randomLinear, 0.5f, 0.5f, 8.5f},
        {"random spline r 0", randomSpline, 0.5f, 0.0f, 0.5f},
        {"random spline r 1", randomSpline, 0.5f, 1.0f, 1.5f},
        {"kind 6", Curve(6, {0, 1, 1, 1}, 5, 5), 0.5f, 0.5f, 0.0f},
        // Key data that cannot hold a segment.
        {"past the last key", Curve(P::LinearKeys, {0, 1, 0.5f, 3}), 0.8f, 0.0f, 3.0f},
        {"equal times", Curve(P::LinearKeys, {0.5f, 2, 0.5f, 6}), 0.25f, 0.0f, 2.0f},
        {"one key", Curve(P::LinearKeys, {0, 4}, 9), 0.5f, 0.0f, 4.0f},
        {"three floats of linear keys", Curve(P::LinearKeys, {0, 4, 1}), 0.5f, 0.0f, 4.0f},
        {"no key gives A", Curve(P::SplineKeys, {}, 9), 0.5f, 0.0f, 9.0f},
        {"too few spline keys", Curve(P::SplineKeys, {0, 1, 1, 2}), 0.5f, 0.0f, 2.0f},
        {"a spline without its trailing key", Curve(P::SplineKeys, {-1, 0, 0, 0, 1, 1}), 1.0f, 0.0f, 1.0f},
        {"random keys past the end blend the last key", Curve(P::RandomLinearKeys, {0, 1, 3}), 0.5f, 0.5f,
         2.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.property.EvaluateWith(c.t, c.r), c.value);
        // The half-float path must agree with the float one. The r values used (0, 0.25, 0.5 and
        // 1) are exact as halves, so no rounding comes in between.
        EXPECT_FLOAT_EQ(c.property.EvaluateWithHalf(c.t, Common::FloatToHalf(c.r)), c.value);
    }
}

TEST(ParticleDynamicPropertyTest, TheSegmentSearchStartsWhereItsKindSays)
{
    using P = ParticleDynamicProperty;
    // The stride is the number of floats in one key: 2 for a time and a value, 3 with a second
    // value, 0 for a kind without keys.
    EXPECT_EQ(P::GetStride(P::LinearKeys), 2u);
    EXPECT_EQ(P::GetSearchStart(P::LinearKeys), 2u);
    // The search start is counted in floats. A spline begins at its third key, one later than a
    // linear curve, because its first key lies before the first segment.
    EXPECT_EQ(P::GetSearchStart(P::SplineKeys), 4u);
    EXPECT_EQ(P::GetStride(P::RandomSplineKeys), 3u);
    EXPECT_EQ(P::GetSearchStart(P::RandomLinearKeys), 3u);
    EXPECT_EQ(P::GetSearchStart(P::RandomSplineKeys), 6u);
    EXPECT_EQ(P::GetStride(P::RandomRange), 0u);
    const P linear = Curve(P::LinearKeys, {0, 0, 0.5f, 1, 1, 0});
    float f = 0.0f;
    uint32_t k = 0;
    // FindSegment returns the fraction inside the segment in f and the index of the key that ends
    // it in k, counted in keys and not floats. Time 0.75 lies between 0.5 and 1, so f is 0.25 /
    // 0.5 = 0.5 and k is 2.
    ASSERT_TRUE(linear.FindSegment(0.75f, f, k));
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(k, 2u);
    // At the very start the ending key is still the second one, so k - 1 is a valid key.
    ASSERT_TRUE(linear.FindSegment(0.0f, f, k));
    EXPECT_EQ(k, 1u);
    EXPECT_FLOAT_EQ(f, 0.0f);
    EXPECT_FALSE(Curve(P::LinearKeys, {0, 0, 0.5f, 1}).FindSegment(0.75f, f, k)) << "past the last key";
    // The kind decides, not the key data: a constant has no segment even with keys that would suit
    // a linear curve.
    EXPECT_FALSE(Curve(P::Constant, {0, 0, 1, 1}).FindSegment(0.5f, f, k));
}

TEST(ParticleDynamicPropertyTest, FreshRandomsCoverTheRangeAndOnlyRandomKindsDraw)
{
    ParticleRandom::Seed(77);
    const ParticleDynamicProperty range = Curve(ParticleDynamicProperty::RandomRange, {}, 2, 4);
    // Each bound starts at the opposite end of the range, so the draws have to move both.
    float low = 4.0f;
    float high = 2.0f;
    for (int i = 0; i < 2000; ++i)
    {
        const float value = range.Evaluate(0.0f);
        ASSERT_GE(value, 2.0f);
        ASSERT_LE(value, 4.0f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Coming this close to an end takes a random within 0.005 of 0 or 1, which 2000 draws should
    // reach about ten times.
    EXPECT_LT(low, 2.01f);
    EXPECT_GT(high, 3.99f);
    // A linear curve reads no random: the sequence goes on where it was.
    ParticleRandom::Seed(5);
    const float first = ParticleRandom::Draw();
    ParticleRandom::Seed(5);
    // The result is dropped on purpose; only the effect on the generator's sequence matters here.
    Curve(ParticleDynamicProperty::LinearKeys, {0, 0, 1, 1}).Evaluate(0.5f);
    EXPECT_EQ(ParticleRandom::Draw(), first);
}

TEST(ParticleDynamicPropertyTest, CatmullRomPassesThroughItsInnerPoints)
{
    EXPECT_FLOAT_EQ(CatmullRom(0, 1, 3, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(CatmullRom(0, 1, 3, 0, 1), 3.0f);
    EXPECT_FLOAT_EQ(CatmullRom(0, 0, 1, 1, 0.5f), 0.5f);
    // p1 + 0.5 f ((p2 - p0) + f ((2 p0 - 5 p1 + 4 p2 - p3) + f (3 p1 - p0 - 3 p2 + p3))).
    EXPECT_FLOAT_EQ(CatmullRom(1, 2, 4, 8, 0.5f), 2.0f + 0.25f * (3.0f + 0.5f * (0.0f + 0.5f * 1.0f)));
}

// Two particles of one block read a random-blended curve over their lives: each keeps its own
// stored random, frame after frame.
TEST(ParticleDynamicPropertyTest, AParticleReadsItsOwnStoredRandomOverLife)
{
    ParticleArrays::SShape shape;
    shape.factors = 1;
    constexpr uint32_t kCapacity = 4;
    // The vector owns the memory that the arrays work on, so it has to outlive them and must not
    // be resized.
    std::vector<unsigned char> block(kCapacity * ParticleArrays::GetBytesPerParticle(shape), 0);
    ParticleArrays arrays(block.data(), kCapacity, shape);
    const float randoms[2] = {0.0f, 1.0f};
    for (uint32_t i = 0; i < 2; ++i)
    {
        // With a life of 2, the ages 0, 1 and 2 below are the curve times 0, 0.5 and 1.
        arrays.SetFloat(ParticleArrays::ARRAY_MOTION, i, ParticleArrays::kMotionLife, 2.0f);
        arrays.SetHalfOf(ParticleArrays::ARRAY_FACTORS, i, 0, randoms[i]);
    }
    // The first curve runs from 0 to 4 and the second from 10 to 20. They never overlap, so a
    // particle reading the other's random would show at once: at age 1 the two values are 2 and
    // 15.
    const ParticleDynamicProperty curve =
        Curve(ParticleDynamicProperty::RandomLinearKeys, {0, 0, 10, 1, 4, 20});
    for (const float age : {0.0f, 1.0f, 2.0f})
    {
        SCOPED_TRACE(age);
        for (uint32_t i = 0; i < 2; ++i)
            arrays.SetFloat(ParticleArrays::ARRAY_MOTION, i, ParticleArrays::kMotionAge, age);
        // The randoms are passed as a start address and a byte distance from one particle to the
        // next; the results land in each particle's scratch float.
        curve.EvaluateOverLife(arrays, 2, 1, arrays.At(ParticleArrays::ARRAY_FACTORS, 0),
                               arrays.GetEntryBytes(ParticleArrays::ARRAY_FACTORS));
        const float t = age / 2.0f;
        EXPECT_FLOAT_EQ(arrays.GetFloat(ParticleArrays::ARRAY_MOTION, 0, ParticleArrays::kMotionScratch),
                        4.0f * t);
        EXPECT_FLOAT_EQ(arrays.GetFloat(ParticleArrays::ARRAY_MOTION, 1, ParticleArrays::kMotionScratch),
                        10.0f + 10.0f * t);
    }
    // A step of 2 leaves the particle between untouched.
    arrays.SetFloat(ParticleArrays::ARRAY_MOTION, 1, ParticleArrays::kMotionScratch, -1.0f);
    curve.EvaluateOverLife(arrays, 2, 2, arrays.At(ParticleArrays::ARRAY_FACTORS, 0), 2);
    EXPECT_EQ(arrays.GetFloat(ParticleArrays::ARRAY_MOTION, 1, ParticleArrays::kMotionScratch), -1.0f);
}
