/*
 * Tests the random numbers at three levels: the Sfmt functions that fill and advance a block of
 * 624 words, the CRandom object built on them, and the global generator. Seeding only fills the
 * block and sets the index to 624; the first draw then regenerates the whole block and hands out
 * word 0. Many checks depend on that order, since reading the state before or after the first draw
 * gives different words. A second generator with the same seed often serves as the reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Common/Assert.h"
#include "Common/GlobalRandom.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Sfmt.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Support/AssertCapture.h"

using namespace Common;

namespace
{
// A second parity set next to CRandom::kParity, so that seeding is checked with two masks that
// treat the same seed differently.
constexpr uint32_t kStandardParity[4] = {1u, 0u, 0u, 0x13c9e684u};

// Advances the caller's generator, so a second call goes on where the first stopped.
std::vector<uint32_t> Draw(CRandom& random, int count)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < count; ++i)
        words.push_back(random.Rand32());
    return words;
}

// Parity of the first four words against the parity words, folded to one bit.
uint32_t PeriodParity(const uint32_t* state, const uint32_t (&parity)[4])
{
    uint32_t x = 0;
    for (int i = 0; i < 4; ++i)
        x ^= state[i] & parity[i];
    uint32_t bit = 0;
    // x &= x - 1 clears the lowest set bit, so the loop runs once per set bit: 1011 in binary
    // takes three rounds and leaves bit at 1.
    for (; x; x &= x - 1)
        bit ^= 1;
    return bit;
}
} // namespace

TEST(GlobalRandom, FollowsThePublishedSfmt19937Sequence)
{
    SeedGlobalRandom(1234);
    EXPECT_TRUE(IsGlobalRandomSeeded());
    EXPECT_EQ(GetGlobalRandomIndex(), 624);
    // This draw has to come before the state is compared, because it is what turns the seeded
    // words into the expected output words.
    const float first = RandomFloat01();
    EXPECT_EQ(GetGlobalRandomIndex(), 1);
    const uint32_t expected[] = {3440181298u, 1564997079u, 1510669302u, 2930277156u, 1452439940u,
                                 3796268453u, 423124208u,  2143818589u, 3827219408u, 2987036003u};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(GetGlobalRandomState()[i], expected[i]) << i;
    // The divisor is 2^32 - 1 and not 2^32, so the largest word gives exactly 1. That is why the
    // loop below allows 1.0 itself.
    EXPECT_EQ(first, static_cast<float>(3440181298.0 / 4294967295.0));
    // With the draw above this makes 2001 draws, enough to run through the 624 words three times
    // and into a fourth block.
    for (int i = 0; i < 2000; ++i)
    {
        const float value = RandomFloat01();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

TEST(Sfmt, VectorAndScalarRecursionGiveTheSameWords)
{
    for (uint32_t seed : {0u, 1u, 1234u, 0x9E3779B9u, 0xFFFFFFFFu})
    {
        // GenerateVector gets 16-byte aligned storage, the alignment that aligned 128-bit loads
        // need; keep it if these arrays move.
        alignas(16) uint32_t scalar[Sfmt::kWords];
        alignas(16) uint32_t vector[Sfmt::kWords];
        Sfmt::SeedState(scalar, seed, CRandom::kParity);
        Sfmt::SeedState(vector, seed, CRandom::kParity);
        // Each pass works in place on the previous result, so a difference in one pass is carried
        // into the next.
        for (int pass = 0; pass < 6; ++pass)
        {
            Sfmt::GenerateScalar(scalar);
            Sfmt::GenerateVector(vector);
            for (int i = 0; i < Sfmt::kWords; ++i)
                ASSERT_EQ(scalar[i], vector[i]) << "seed " << seed << " pass " << pass << " word " << i;
        }
    }
}

TEST(Sfmt, SeedingCertifiesThePeriod)
{
    // The certified state always has odd parity; at most bit 0 of word 0 is flipped.
    int flipped = 0;
    for (uint32_t seed = 0; seed < 64; ++seed)
    {
        // Pointers to the whole arrays keep the length of 4 in the type, which PeriodParity needs
        // for its reference parameter.
        for (const auto* parity : {&CRandom::kParity, &kStandardParity})
        {
            uint32_t state[Sfmt::kWords];
            Sfmt::SeedState(state, seed, *parity);
            EXPECT_EQ(PeriodParity(state, *parity), 1u) << seed;
            EXPECT_TRUE(state[0] == seed || state[0] == (seed ^ 1u)) << seed;
            flipped += state[0] != seed;
            // Word 1 follows from the seed itself and not from the stored word 0, so the flip must
            // happen after the block is filled. For seed 0 it is 1 even when word 0 has become 1.
            EXPECT_EQ(state[1], 1u + 1812433253u * (seed ^ (seed >> 30))) << seed;
        }
    }
    // Without a flipped seed in the range, the loop would never have exercised the correction.
    EXPECT_GT(flipped, 0);
    // The two parity sets flip different seeds.
    uint32_t state[Sfmt::kWords];
    Sfmt::SeedState(state, 1234, kStandardParity);
    EXPECT_EQ(state[0], 1235u);
    CRandom random;
    random.Seed(1234);
    EXPECT_EQ(random.GetState()[0], 1234u);
    random.Seed(1002);
    EXPECT_EQ(random.GetState()[0], 1003u);
}

TEST(CRandom, SameSeedSameSequenceAcrossRegenerations)
{
    CRandom a, b, c;
    a.Seed(20101216);
    b.Seed(20101216);
    c.Seed(20101217);
    // 1877 draws need four blocks, so the comparison covers three regenerations after the first.
    const std::vector<uint32_t> first = Draw(a, 3 * 624 + 5);
    EXPECT_EQ(first, Draw(b, 3 * 624 + 5));
    EXPECT_NE(first, Draw(c, 3 * 624 + 5));
    // Reseeding starts the sequence again.
    a.Seed(20101216);
    // The generator stood in the middle of a block, so reseeding has to reset the index as well as
    // the words.
    EXPECT_EQ(Draw(a, 700), std::vector<uint32_t>(first.begin(), first.begin() + 700));
}

TEST(CRandom, FirstDrawAfterSeedingRegenerates)
{
    CRandom random;
    EXPECT_EQ(random.GetIndex(), 0);
    // Index 0 counts as a block with words left, so no regeneration happens and word 0 is returned
    // as it is.
    EXPECT_EQ(random.Rand32(), 0u); // unseeded: a zeroed state, never stray memory

    random.Seed(77);
    EXPECT_EQ(random.GetIndex(), 624);
    uint32_t expected[Sfmt::kWords];
    Sfmt::SeedState(expected, 77, CRandom::kParity);
    EXPECT_EQ(random.GetState()[5], expected[5]); // not regenerated yet
    Sfmt::GenerateScalar(expected);
    EXPECT_EQ(random.Rand32(), expected[0]);
    EXPECT_EQ(random.GetIndex(), 1);
    // The last word is already new after one draw: the block is regenerated at once and not word
    // by word.
    EXPECT_EQ(random.GetState()[623], expected[623]);
}

// A generator as the root of a serialization run.
struct SGeneratorRoot
{
    // Only a reference, so the generator must outlive the root; reading writes straight into it.
    CRandom& m_rRandom;
    void Serialize(ZorRenderer::Serializer s) { m_rRandom.SerializeState(s); }
};

TEST(CRandom, AGeneratorWrittenAndReadBackDrawsOnAlike)
{
    CRandom saved;
    saved.Seed(4711);
    // Stops at index 300 of the second block, so the position has to be saved along with the
    // words.
    Draw(saved, 624 + 300);
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager writer;
    SGeneratorRoot savedRoot{saved};
    ASSERT_TRUE(writer.SerializeRoot(savedRoot, &stream));
    EXPECT_EQ(stream.GetSize(), 4 + 4 + 4 * 624) << "seed, position, words";

    CRandom restored;
    // A different seed makes sure that the matching state below comes from the stream.
    restored.Seed(5);
    stream.SwitchToReading();
    ZorRenderer::SerializationManager reader;
    SGeneratorRoot restoredRoot{restored};
    ASSERT_TRUE(reader.SerializeRoot(restoredRoot, &stream));
    EXPECT_EQ(restored.GetSeed(), 4711u);
    EXPECT_EQ(restored.GetIndex(), 300);
    // The first 324 draws use up the restored words; the rest need two regenerations, so the
    // restored state must also advance alike.
    EXPECT_EQ(Draw(restored, 2 * 624), Draw(saved, 2 * 624));
}

TEST(CRandom, DiffersFromTheGlobalGeneratorOnlyThroughCertification)
{
    int same = 0, different = 0;
    for (uint32_t seed = 1000; seed < 1016; ++seed)
    {
        CRandom game;
        game.Seed(seed);
        SeedGlobalRandom(seed);
        // Must be read before any draw, as the first one overwrites word 0 on both sides.
        const bool certifiedAlike = game.GetState()[0] == GetGlobalRandomState()[0];
        std::vector<float> gameFloats, globalFloats;
        for (int i = 0; i < 700; ++i)
        {
            gameFloats.push_back(static_cast<float>(game.Rand32() * (1.0 / 4294967295.0)));
            globalFloats.push_back(RandomFloat01());
        }
        EXPECT_EQ(gameFloats == globalFloats, certifiedAlike) << seed;
        (certifiedAlike ? same : different)++;
    }
    // Both outcomes must have occurred, or the equality above would have tested only one
    // direction.
    EXPECT_GT(same, 0);
    EXPECT_GT(different, 0);
}

TEST(CRandom, Rand32Range)
{
    struct Case
    {
        const char* name;
        uint32_t max;
        uint32_t min;
        bool asserts;
        bool draws;
    };
    // max comes before min, as in the call. The last two rows sit on either side of the overflow:
    // their spans are 0xFFFFFFFF and 0.
    const Case cases[] = {
        {"single value", 5, 5, false, false},
        {"max below min gives min", 4, 5, true, false},
        {"zero below max", 0, 0xFFFFFFFFu, true, false},
        {"small range", 10, 3, false, true},
        {"from 1 to the top", 0xFFFFFFFFu, 1, false, true},
        {"the full 32-bit range", 0xFFFFFFFFu, 0, false, true},
    };
    for (const Case& c : cases)
    {
        CRandom random, twin;
        random.Seed(9);
        twin.Seed(9);
        // Moves both generators off the seeded index 624 to 1, so the index later reads as 1 plus
        // the number of draws.
        random.Rand32();
        twin.Rand32();
        CAssertCapture asserts;
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t value = random.Rand32Range(c.max, c.min);
            if (!c.draws)
            {
                EXPECT_EQ(value, c.min) << c.name;
                continue;
            }
            const uint32_t word = twin.Rand32();
            // For 3 to 10 the span is 8. For the full range the unsigned sum wraps to 0, where a
            // modulo would divide by zero, so the raw word is expected.
            const uint32_t span = c.max - c.min + 1;
            EXPECT_EQ(value, span == 0 ? word : c.min + word % span) << c.name;
            EXPECT_GE(value, c.min) << c.name;
            EXPECT_LE(value, c.max) << c.name;
        }
        // A range that needs no draw must leave the sequence untouched, so the index stays at 1.
        EXPECT_EQ(random.GetIndex(), c.draws ? 4 : 1) << c.name;
        // Three calls give three messages; a single value is valid and gives none.
        const std::vector<std::string> expected(c.asserts ? 3 : 0, "rand32 range invalid, returning min");
        EXPECT_EQ(asserts.Messages(), expected) << c.name;
    }
}
