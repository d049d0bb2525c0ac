// The particle layout's capacity, the operations the visitors call, and the particle block's
// arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ParticleTestSupport.h"

using namespace ZorRenderer;

// Checks the particle layout from three sides: the capacity it derives from its emission settings,
// the per-key instances it keeps, and the byte layout of the block that holds particle data. A
// layout works out its capacity on the first GetMaxQuantity call and keeps it, so settings have to
// be in place before that call. Instances are found by key, or replaced by one shared instance
// when m_bPerInstance is off, and the operations report whether they found one to act on. The
// block tests use ParticleArrays directly over memory the test owns.
TEST(ParticleLayoutTest, TheCapacityFollowsRatesPhasesAndStrips)
{
    struct SCase
    {
        const char* name;
        // Runs on a new layout before its first GetMaxQuantity call; run later, it would have no
        // effect on the answer.
        std::function<void(ParticleSystemLayout&)> set;
        uint32_t capacity;
    };
    const SCase cases[] = {
        {"defaults", [](ParticleSystemLayout&) {}, 3},
        {"bursts of 10 with a pause of 2",
         [](ParticleSystemLayout& l)
         {
             l.m_propEmissionRate = ParticleDynamicProperty(10.0f);
             l.m_propEmissionTime = ParticleDynamicProperty(0.0f);
             l.m_propPauseTime = ParticleDynamicProperty(2.0f);
         },
         20},
        {"three cycles", [](ParticleSystemLayout& l) { l.m_iCycleCount = 3; }, 9},
        {"strips of 5 at the limit",
         [](ParticleSystemLayout& l)
         {
             // Strips come in whole groups of 5 particles, so the limit of 1024 is rounded down to
             // 204 x 5 = 1020.
             l.m_bStrips = true;
             l.m_propEmissionRate = ParticleDynamicProperty(1000.0f);
         },
         1020},
        {"strips of 5", [](ParticleSystemLayout& l) { l.m_bStrips = true; }, 15},
        {"rate 1e30", [](ParticleSystemLayout& l) { l.m_propEmissionRate = ParticleDynamicProperty(1e30f); },
         1024},
        {"a negative rate",
         [](ParticleSystemLayout& l) { l.m_propEmissionRate = ParticleDynamicProperty(-5.0f); }, 0},
        {"a rate of NaN",
         [](ParticleSystemLayout& l)
         { l.m_propEmissionRate = ParticleDynamicProperty(std::numeric_limits<float>::quiet_NaN()); },
         0},
        {"the upper bound is read",
         [](ParticleSystemLayout& l)
         {
             // With the type set to RandomRange the rate's second value, 4, decides the capacity.
             l.m_propEmissionRate.m_eType = ParticleDynamicProperty::RandomRange;
             l.m_propEmissionRate.m_fB = 4.0f;
             l.m_propLifetime.m_fB = 0.5f;
         },
         4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new layout for each case, because the first answer is kept for the layout's lifetime.
        ParticleSystemLayout layout;
        c.set(layout);
        EXPECT_EQ(layout.GetMaxQuantity(), c.capacity);
        // Cached: later changes do not move it.
        layout.m_propEmissionRate = ParticleDynamicProperty(500.0f);
        EXPECT_EQ(layout.GetMaxQuantity(), c.capacity);
    }
}

TEST(ParticleLayoutTest, TheVisitorsOperationsActOnTheKeysInstance)
{
    ParticleSystemLayout layout;
    // Unseen keys: emitting, no instance, nothing to act on.
    EXPECT_TRUE(layout.IsActiveFor(42));
    EXPECT_FALSE(layout.HasInstance(42));
    EXPECT_FALSE(layout.Restart(42, 1));
    EXPECT_FALSE(layout.Fade(42, 1.0f));
    EXPECT_FALSE(layout.SetLocalPosition(42, {1.0f, 2.0f, 3.0f}));
    EXPECT_FALSE(layout.SetGlobalScale(42, 2.0f));
    // None of the failed calls above may add an instance as a side effect.
    EXPECT_EQ(layout.GetInstanceCount(), 0);

    // The constructor of LifeRun adds the instance for key 42, which is what turns the answers
    // below from false to true.
    ParticleTest::LifeRun run(layout, 42);
    EXPECT_TRUE(layout.HasInstance(42));
    EXPECT_TRUE(layout.IsActiveFor(42)) << "not started yet";
    run.Step(0.1f);
    EXPECT_TRUE(layout.IsActiveFor(42)) << "running";
    EXPECT_TRUE(layout.SetLocalPosition(42, {1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(run.Instance().m_vLocalPosition, (Common::Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(layout.SetGlobalScale(42, 2.0f));
    EXPECT_EQ(run.Instance().m_fTargetScale, 2.0f);
    EXPECT_TRUE(layout.Restart(42, 2));
    // Restart puts the target scale back to 1, undoing the 2 set just before, and stores its
    // second argument as the request.
    EXPECT_EQ(run.Instance().m_fTargetScale, 1.0f);
    EXPECT_EQ(run.Instance().m_iRestartRequest, 2);
    // The flags are written directly, so each reason for being inactive is tested without running
    // the emitter to its end.
    run.Instance().m_bEmissionOver = true;
    EXPECT_FALSE(layout.IsActiveFor(42)) << "emission over";
    // Cleared again so that m_bActive alone accounts for the next answer.
    run.Instance().m_bEmissionOver = false;
    run.Instance().m_bActive = false;
    EXPECT_FALSE(layout.IsActiveFor(42)) << "stopped";

    // Fades: a second one changes nothing; one of no length or less changes nothing at all.
    EXPECT_TRUE(layout.Fade(42, 2.0f));
    EXPECT_TRUE(layout.Fade(42, 5.0f));
    // The second call still answers true, since the instance exists, but the 2 seconds of the
    // running fade stay. No Step runs in between, so the time left is also the full 2.
    EXPECT_EQ(run.Instance().m_fFadeTime, 2.0f);
    EXPECT_EQ(run.Instance().m_fFadeLeft, 2.0f);
    // A second key gives an instance with no fade under way. LifeRun looks its instance up by key
    // on each access, so inserting 7 ahead of 42 leaves no stale pointer in the first run.
    ParticleTest::LifeRun other(layout, 7);
    EXPECT_TRUE(layout.Fade(7, -1.0f));
    EXPECT_TRUE(layout.Fade(7, 0.0f));
    EXPECT_EQ(other.Instance().m_fFadeTime, 0.0f);
    // The two calls without a length must not have counted as a running fade, or this one would be
    // ignored.
    EXPECT_TRUE(layout.Fade(7, 2.0f));
    EXPECT_EQ(other.Instance().m_fFadeTime, 2.0f);
}

TEST(ParticleLayoutTest, ASharedInstanceServesEveryKey)
{
    ParticleSystemLayout layout;
    // Set before the first lookup, so no keyed instance is ever made.
    layout.m_bPerInstance = false;
    for (const int32_t key : {-1, 0, 99})
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(layout.HasInstance(key));
        EXPECT_EQ(layout.GetInstance(key), &layout.m_sharedInstance);
    }
    EXPECT_TRUE(layout.SetGlobalScale(3, 4.0f));
    EXPECT_EQ(layout.m_sharedInstance.m_fTargetScale, 4.0f);
    // Even the adding lookup returns the shared instance, and the count of keyed instances stays
    // 0.
    EXPECT_EQ(&layout.FindOrAddInstance(5), &layout.m_sharedInstance);
    EXPECT_EQ(layout.GetInstanceCount(), 0);
}

TEST(ParticleLayoutTest, InstancesAreKeptInKeyOrder)
{
    ParticleSystemLayout layout;
    // The keys arrive unsorted and 30 comes twice; the second 30 finds the existing entry, so five
    // calls leave four instances.
    for (const int32_t key : {30, -4, 12, 7, 30})
        layout.FindOrAddInstance(key).m_fScale = float(key);
    ASSERT_EQ(layout.GetInstanceCount(), 4);
    const int32_t keys[] = {-4, 7, 12, 30};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(layout.m_instances[i].key, keys[i]);
        EXPECT_EQ(layout.m_instances[i].value.m_fScale, float(keys[i]));
    }
    // Full, the map grows to (count + 1) x 5 / 4.
    Common::TMap<int32_t, ParticleLayoutInstance>& map = layout.m_instances;
    // Makes the capacity equal the count, so that the next insertion has to grow the array.
    map.Elements().ShrinkToFit();
    ASSERT_EQ(map.Elements().Capacity(), 4);
    layout.FindOrAddInstance(100);
    // (4 + 1) x 5 / 4 is 6 in whole numbers.
    EXPECT_EQ(map.Elements().Capacity(), 6);
}

TEST(ParticleLayoutTest, RecolouringKeepsBlackKeysAndAlphas)
{
    ParticleSystemLayout layout;
    layout.m_colourKeyTimes.Add(0.0f);
    layout.m_colourKeyTimes.Add(1.0f);
    // Four channels per key, alpha first: the first key is black with alpha 200, the second red
    // with alpha 100.
    for (const int32_t channel : {200, 0, 0, 0, 100, 255, 0, 0})
        layout.m_colourKeys.Add(channel);
    EXPECT_TRUE(layout.SetColour(-1, {0.5f, 1.0f, 0.0f}));
    // The second key's colour is replaced, not multiplied: 0.5 x 255 is cut to 127, and green goes
    // from 0 to 255. Its alpha of 100 and the whole black key stay.
    const int32_t expected[] = {200, 0, 0, 0, 100, 127, 255, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(layout.m_colourKeys[i], expected[i]) << i;
    EXPECT_EQ(layout.m_colourKeyTimes[1], 1.0f);
    ParticleSystemLayout plain;
    // Without colour keys the call still answers true and adds none.
    EXPECT_TRUE(plain.SetColour(3, {1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(plain.m_colourKeys.IsEmpty());
}

TEST(ParticleLayoutTest, TheBlockHoldsOneArrayAfterAnotherForTheCapacity)
{
    ParticleArrays::SShape every;
    every.colour = every.uv = every.strip = every.vortex = every.spin = every.frame = every.orientation =
        every.size = true;
    every.factors = 2;
    EXPECT_EQ(ParticleArrays::GetBytesPerParticle(every), 180u);
    EXPECT_EQ(ParticleArrays::GetBytesPerParticle(ParticleArrays::SShape()), 48u);
    constexpr uint32_t kCapacity = 10;
    std::vector<unsigned char> block(kCapacity * 180, 0);
    const ParticleArrays arrays(block.data(), kCapacity, every);
    // An offset is the capacity times the bytes per particle of the arrays in front, here 10 x 156
    // = 1560.
    EXPECT_EQ(arrays.GetOffset(ParticleArrays::ARRAY_MOTION), kCapacity * 156u);
    EXPECT_EQ(arrays.GetOffset(ParticleArrays::ARRAY_COLOUR), kCapacity * 24u);
    EXPECT_EQ(arrays.GetOffset(ParticleArrays::ARRAY_VORTEX), kCapacity * 68u);
    // Odd factor counts leave the later arrays on 2-byte boundaries: read and written by copy.
    ParticleArrays::SShape odd;
    odd.factors = 1;
    odd.vortex = true;
    // One byte more than the three particles need, filled with a pattern, so a write past the end
    // shows up.
    std::vector<unsigned char> oddBlock(3 * ParticleArrays::GetBytesPerParticle(odd) + 1, 0xAB);
    const ParticleArrays shifted(oddBlock.data(), 3, odd);
    // The capacity of 3 matters: an even one would bring the offset back to a multiple of 4 and
    // hide the case.
    EXPECT_EQ(shifted.GetOffset(ParticleArrays::ARRAY_VORTEX) % 4, 2u);
    shifted.SetVector(ParticleArrays::ARRAY_VORTEX, 2, 0, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(shifted.GetVector(ParticleArrays::ARRAY_VORTEX, 2, 0), (Common::Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(shifted.At(ParticleArrays::ARRAY_COLOUR, 0), nullptr) << "absent";
    EXPECT_EQ(shifted.At(ParticleArrays::ARRAY_MOTION, 3), nullptr) << "past the capacity";
    // Particle 2 is the last of three, where a wrong offset or stride would come closest to the
    // extra byte.
    shifted.SetFloat(ParticleArrays::ARRAY_MOTION, 2, ParticleArrays::kMotionScratch, 5.0f);
    EXPECT_EQ(oddBlock.back(), 0xAB) << "nothing past the block";
}
