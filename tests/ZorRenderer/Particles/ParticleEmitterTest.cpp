// The life of an instance and the spawning of its particles, stepped on a block the test owns
// in the draw's order (life, emission, phase) with the particle generator on a fixed seed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ParticleTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Particles/ParticleRandom.h"

using namespace ZorRenderer;

namespace
{
constexpr float kTau = 6.28318530717958647692f;
// Larger than the frame count of any case, so a comparison with it stays false for the whole run.
constexpr int kNever = 1000;
} // namespace

TEST(ParticleEmitterTest, PhasesFadesAndCyclesDecideWhenParticlesComeAndTheInstanceStops)
{
    struct SCase
    {
        const char* name;
        std::function<void(ParticleSystemLayout&)> set;
        // Before the first frame, on the run's instance.
        std::function<void(ParticleSystemLayout&)> before;
        float dt;
        // Particles created by each frame, the first frame after which emission is over and the
        // first after which the instance is stopped (1-based).
        std::vector<uint32_t> created;
        // A case that stops without its emission ending first keeps kNever here, as the two ends
        // are checked separately. In the 2 s fade emission is over after frame 4, at 1.2 s, and
        // the instance stops after frame 7, at 2.1 s, the first frame to pass 2 s.
        int overFrom;
        int stoppedFrom;
    };
    const auto none = [](ParticleSystemLayout&) {};
    // The numbers follow from whole frames. By default the carry grows by 0.25 a frame and reaches
    // 1 in frame 4; the frame spent on the empty pause puts the next particles at frames 9 and 14,
    // five apart and not four. With the maximum of 1 s, frame 4 reaches 1.2 s and creates nothing,
    // though one particle a second would be due by then.
    const SCase cases[] = {
        // One particle a second; a pause of length 0 still takes the frame that ends it.
        {"defaults", none, none, 0.25f, {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kNever, kNever},
        {"bursts of 10 with a pause of 2",
         [](ParticleSystemLayout& l)
         {
             l.m_propEmissionRate = ParticleDynamicProperty(10.0f);
             // With an emission time of 0 the rate is a count released at once: frame 1 gives 10
             // particles, not 10 x 0.3 = 3.
             l.m_propEmissionTime = ParticleDynamicProperty(0.0f);
             // Six frames of 0.3 s make 1.8 s and the seventh passes 2 s, so frames 2 to 8 are
             // empty and the next burst comes in frame 9.
             l.m_propPauseTime = ParticleDynamicProperty(2.0f);
         },
         none,
         0.3f,
         {10, 0, 0, 0, 0, 0, 0, 0, 10, 0},
         kNever,
         kNever},
        {"one cycle without pause ends at the second flip",
         [](ParticleSystemLayout& l) { l.m_iCycleCount = 1; },
         none,
         0.25f,
         {0, 0, 0, 1, 0, 0, 0, 0},
         6,
         kNever},
        {"a fade of 2 s",
         none,
         [](ParticleSystemLayout& l) { l.Fade(1, 2.0f); },
         0.3f,
         {0, 0, 0, 0, 0, 0, 0, 0},
         4,
         7},
        {"a maximum duration of 1 s",
         [](ParticleSystemLayout& l) { l.m_fMaxDuration = 1.0f; },
         none,
         0.3f,
         {0, 0, 0, 0, 0},
         kNever,
         4},
        {"a carry of 0.6 a frame",
         [](ParticleSystemLayout& l)
         {
             // At 0.1 s a frame this adds 0.6: the carry goes 0.6, 1.2, 0.8, 1.4, and a particle
             // comes each time it passes 1, with the rest kept.
             l.m_propEmissionRate = ParticleDynamicProperty(6.0f);
             // Long enough that no pause interrupts the carry within the four frames.
             l.m_propEmissionTime = ParticleDynamicProperty(100.0f);
         },
         none,
         0.1f,
         {0, 1, 0, 1},
         kNever,
         kNever},
        {"start paused",
         [](ParticleSystemLayout& l)
         {
             l.m_bStartPaused = true;
             l.m_propPauseTime = ParticleDynamicProperty(0.5f);
             // One particle for every emitting frame of 0.25 s, so the three empty frames at the
             // start come from the pause and not from a carry still filling up.
             l.m_propEmissionRate = ParticleDynamicProperty(4.0f);
         },
         none,
         0.25f,
         {0, 0, 0, 1},
         kNever,
         kNever},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Seeding inside the loop keeps each case independent of the ones before it.
        ParticleRandom::Seed(11);
        ParticleSystemLayout layout;
        c.set(layout);
        ParticleTest::LifeRun run(layout, 1);
        // A fade is asked for by instance id, so this has to wait until the run for id 1 exists.
        c.before(layout);
        for (int frame = 1; frame <= int(c.created.size()); ++frame)
        {
            SCOPED_TRACE(frame);
            // Read before the step, so that the growth of the live count can be compared with what
            // the step says it created.
            const uint32_t live = run.Live();
            EXPECT_EQ(run.Step(c.dt), c.created[size_t(frame - 1)]);
            // The sum only holds while nothing dies, so a case must not run longer than its
            // particles live. From the stopping frame on the count falls to 0 and is checked after
            // the loop.
            if (frame < c.stoppedFrom)
                EXPECT_EQ(run.Live(), live + c.created[size_t(frame - 1)]);
            EXPECT_EQ(run.Instance().m_bEmissionOver, frame >= c.overFrom);
            EXPECT_EQ(run.Instance().m_bActive, frame < c.stoppedFrom);
            // To a caller the instance counts as active only while it is neither stopped nor done
            // emitting, so this turns false at the earlier of the two frames.
            EXPECT_EQ(layout.IsActiveFor(1), frame < c.overFrom && frame < c.stoppedFrom);
        }
        if (c.stoppedFrom <= int(c.created.size()))
            EXPECT_EQ(run.Live(), 0u) << "a stopped instance's particles vanish";
    }
}

TEST(ParticleEmitterTest, TheCarryKeepsTheFractionAndStopsAtTheCapacity)
{
    ParticleSystemLayout layout;
    layout.m_propEmissionRate = ParticleDynamicProperty(6.0f);
    // A long emission time keeps pauses out, so only the rate and the carry decide the counts.
    layout.m_propEmissionTime = ParticleDynamicProperty(100.0f);
    ParticleTest::LifeRun run(layout);
    run.Step(0.1f);
    EXPECT_NEAR(run.Instance().m_fEmitCarry, 0.6f, 1e-6f);
    // The carry of 0.6 grows to 1.2; one particle leaves and 0.2 stays for later frames.
    EXPECT_EQ(run.Step(0.1f), 1u);
    EXPECT_NEAR(run.Instance().m_fEmitCarry, 0.2f, 1e-6f);
    // A rate below 0 adds nothing; a carry past the capacity gives the capacity.
    ParticleLayoutInstance& instance = run.Instance();
    layout.m_propEmissionRate = ParticleDynamicProperty(-50.0f);
    // The direct calls pass the capacity, the live count, the frame time and the group size. A
    // negative amount must not eat into the carry either, which is why 0.2 is still there
    // afterwards.
    EXPECT_EQ(layout.GetEmissionCount(instance, 600, 0, 1.0f, 1), 0u);
    EXPECT_NEAR(instance.m_fEmitCarry, 0.2f, 1e-6f);
    layout.m_propEmissionRate = ParticleDynamicProperty(1e30f);
    // The limit has to apply before the amount becomes an integer, as 1e30 fits no integer type of
    // that size.
    EXPECT_EQ(layout.GetEmissionCount(instance, 600, 0, 1.0f, 1), 600u);
    // What did not fit is forgotten, so a full block does not release a backlog once there is room
    // again.
    EXPECT_EQ(instance.m_fEmitCarry, 0.0f);
    // Groups stop at the last whole group that fits.
    layout.m_propEmissionRate = ParticleDynamicProperty(3.0f);
    // Three groups of 5 would be 15 particles, but only 10 places are free, so two groups come.
    EXPECT_EQ(layout.GetEmissionCount(instance, 100, 90, 1.0f, 5), 10u);
    // Two free places hold no whole group of 5, and a group is never split.
    EXPECT_EQ(layout.GetEmissionCount(instance, 100, 98, 1.0f, 5), 0u);
}

// A restart keeping the fade during a fade: the particles vanish, the instance starts over, the
// fade goes on from where it was.
TEST(ParticleEmitterTest, ARestartKeepingTheFadeStartsOverMidFade)
{
    // Mode 1 drops the running fade and mode 2 keeps it; everything else about the restart is the
    // same.
    for (const int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        ParticleSystemLayout layout;
        layout.m_propEmissionRate = ParticleDynamicProperty(10.0f);
        ParticleTest::LifeRun run(layout);
        ASSERT_TRUE(layout.Fade(1, 4.0f));
        for (int frame = 0; frame < 3; ++frame)
            run.Step(0.25f);
        EXPECT_GT(run.Live(), 0u);
        // Moves the target scale off 1, so that the check below can tell that the restart sets it
        // back.
        ASSERT_TRUE(layout.SetGlobalScale(1, 3.0f));
        // The call only leaves a request; the next step carries it out and clears it.
        ASSERT_TRUE(layout.Restart(1, mode));
        run.Step(0.25f);
        const ParticleLayoutInstance& instance = run.Instance();
        // This frame adds 10 x 0.25 = 2.5, giving 2 particles. The three frames before left a
        // carry of 0.5, and had it survived the restart there would be 3.
        EXPECT_EQ(run.Live(), 2u) << "emptied, then this frame's particles";
        EXPECT_TRUE(instance.m_bStarted);
        EXPECT_EQ(instance.m_iRestartRequest, 0);
        // The restart frame itself does not count towards the elapsed time, although a kept fade
        // does advance in it.
        EXPECT_EQ(instance.m_fElapsed, 0.0f);
        EXPECT_EQ(instance.m_fTargetScale, 1.0f);
        EXPECT_EQ(instance.m_fFadeTime, mode == 2 ? 4.0f : 0.0f);
        // Four frames of 0.25 s have passed on the fade, the restart frame among them: 4 - 1 = 3.
        EXPECT_EQ(instance.m_fFadeLeft, mode == 2 ? 3.0f : 0.0f);
    }
}

TEST(ParticleEmitterTest, NewParticlesTakeTheirShapeSpeedLifeAndSpin)
{
    struct SCase
    {
        const char* name;
        std::function<void(ParticleSystemLayout&)> set;
        // Runs for each of the 20 particles, so a check must hold whatever the random draws were.
        std::function<void(ParticleArrays&, uint32_t)> check;
    };
    const Common::Vector3 offset{1.0f, 2.0f, 3.0f};
    const SCase cases[] = {
        {"a sphere puts them at its radius",
         [offset](ParticleSystemLayout& l)
         {
             l.m_eEmitterShape = ParticleSystemLayout::EMITTER_SPHERE;
             l.m_fSphereRadius = 5.0f;
             // The offset moves the sphere's centre, so the check takes it off before measuring
             // the radius.
             l.m_vEmitterOffset = offset;
         },
         [offset](ParticleArrays& a, uint32_t i)
         { EXPECT_NEAR((a.GetVector(ParticleArrays::ARRAY_VERTEX, i, 0) - offset).Length(), 5.0f, 1e-5f); }},
        {"a box keeps them inside",
         [](ParticleSystemLayout& l)
         {
             l.m_eEmitterShape = ParticleSystemLayout::EMITTER_BOX;
             // The box is given by its full sides around the centre, so 2 and 4 allow 1 and 2
             // either way, and a side of 0 makes it flat.
             l.m_vBoxSize = {2.0f, 4.0f, 0.0f};
         },
         [](ParticleArrays& a, uint32_t i)
         {
             const Common::Vector3 p = a.GetVector(ParticleArrays::ARRAY_VERTEX, i, 0);
             EXPECT_LE(std::fabs(p.x), 1.0f);
             EXPECT_LE(std::fabs(p.y), 2.0f);
             EXPECT_EQ(p.z, 0.0f);
         }},
        {"a ring keeps them on its outer radius",
         [](ParticleSystemLayout& l)
         {
             l.m_eEmitterShape = ParticleSystemLayout::EMITTER_DISC;
             l.m_propOuterRadius = ParticleDynamicProperty(3.0f);
         },
         [](ParticleArrays& a, uint32_t i)
         {
             const Common::Vector3 p = a.GetVector(ParticleArrays::ARRAY_VERTEX, i, 0);
             EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 3.0f, 1e-5f);
             EXPECT_EQ(p.z, 0.0f);
         }},
        {"no spread gives direction x speed",
         [](ParticleSystemLayout& l)
         {
             l.m_vDirection = {0.0f, 1.0f, 0.0f};
             l.m_propSpeed = ParticleDynamicProperty(4.0f);
         },
         [](ParticleArrays& a, uint32_t i) {
             EXPECT_EQ(a.GetVector(ParticleArrays::ARRAY_MOTION, i, 0), (Common::Vector3{0.0f, 4.0f, 0.0f}));
         }},
        {"a spread of pi / 2 about x tilts z into the plane",
         [](ParticleSystemLayout& l)
         {
             // A quarter turn takes the default direction, z, into the xy plane. Which way it
             // points there is not checked, only that z is gone and the length is still the speed.
             l.m_propSpreadAngle = ParticleDynamicProperty(kTau / 4.0f);
             l.m_propSpeed = ParticleDynamicProperty(1.0f);
         },
         [](ParticleArrays& a, uint32_t i)
         {
             const Common::Vector3 v = a.GetVector(ParticleArrays::ARRAY_MOTION, i, 0);
             EXPECT_NEAR(v.z, 0.0f, 1e-6f);
             EXPECT_NEAR(v.Length(), 1.0f, 1e-5f);
         }},
        {"speed 0 with speed factors",
         [](ParticleSystemLayout& l)
         {
             l.m_speedFactors.Add(ParticleDynamicProperty(1.0f));
             l.m_speedFactors.Add(ParticleDynamicProperty(2.0f));
         },
         [](ParticleArrays& a, uint32_t i)
         {
             // With speed factors a speed of 0 is raised to 0.001, so the velocity keeps a
             // direction that a length of 0 would lose.
             EXPECT_EQ(a.GetVector(ParticleArrays::ARRAY_MOTION, i, 0),
                       (Common::Vector3{0.0f, 0.0f, 0.001f}));
             for (uint32_t factor = 0; factor < 2; ++factor)
             {
                 // Each factor has its own stored random, a half-float, so the second one lies 2
                 // bytes after the first.
                 const float r = a.GetHalfAsFloat(ParticleArrays::ARRAY_FACTORS, i, 2 * factor);
                 EXPECT_GE(r, 0.0f);
                 EXPECT_LE(r, 1.0f);
             }
         }},
        {"a lifetime of 0 lasts 1e-8 s",
         [](ParticleSystemLayout& l) { l.m_propLifetime = ParticleDynamicProperty(0.0f); },
         [](ParticleArrays& a, uint32_t i)
         {
             // Age divided by life is the time at which curves are read, so a life of 0 would
             // divide by zero; a tiny one keeps the quotient defined.
             EXPECT_EQ(a.GetFloat(ParticleArrays::ARRAY_MOTION, i, ParticleArrays::kMotionLife), 1e-8f);
             EXPECT_EQ(a.GetFloat(ParticleArrays::ARRAY_MOTION, i, ParticleArrays::kMotionAge), 0.0f);
         }},
        {"a start rotation of 7 is brought into the turn",
         [](ParticleSystemLayout& l)
         {
             l.m_bRotation = true;
             l.m_propStartRotation = ParticleDynamicProperty(7.0f);
         },
         [](ParticleArrays& a, uint32_t i)
         {
             // One full turn is taken off: 7 - 6.2832 is about 0.7168.
             EXPECT_FLOAT_EQ(a.GetFloat(ParticleArrays::ARRAY_VERTEX, i, ParticleArrays::kVertexSpin),
                             7.0f - kTau);
             EXPECT_EQ(a.GetHalfAsFloat(ParticleArrays::ARRAY_SPIN, i, 0), 1.0f);
         }},
        {"sizes and the global scale",
         [](ParticleSystemLayout& l)
         {
             l.m_bUniformSize = false;
             l.m_propSizeX = ParticleDynamicProperty(2.0f);
             l.m_propSizeY = ParticleDynamicProperty(3.0f);
             l.m_propSizeZ = ParticleDynamicProperty(4.0f);
             // The common size multiplies the three single ones: 2, 3 and 4 are stored as 1, 1.5
             // and 2, in half-floats 2 bytes apart.
             l.m_propSize = ParticleDynamicProperty(0.5f);
         },
         [](ParticleArrays& a, uint32_t i)
         {
             EXPECT_EQ(a.GetHalfAsFloat(ParticleArrays::ARRAY_VERTEX, i, ParticleArrays::kVertexSizes), 1.0f);
             EXPECT_EQ(a.GetHalfAsFloat(ParticleArrays::ARRAY_VERTEX, i, ParticleArrays::kVertexSizes + 2),
                       1.5f);
             EXPECT_EQ(a.GetHalfAsFloat(ParticleArrays::ARRAY_VERTEX, i, ParticleArrays::kVertexSizes + 4),
                       2.0f);
             // The global scale has a place of its own and is not multiplied into the sizes.
             EXPECT_EQ(a.GetHalfAsFloat(ParticleArrays::ARRAY_VERTEX, i, ParticleArrays::kVertexScale), 1.0f);
         }},
        {"a random start frame below the square of the columns",
         [](ParticleSystemLayout& l)
         {
             l.m_bTextureAnimation = true;
             l.m_bRandomStartFrame = true;
             l.m_iAtlasColumns = 3;
             l.m_iAtlasRows = 1;
         },
         [](ParticleArrays& a, uint32_t i)
         {
             const float frame = a.GetHalfAsFloat(ParticleArrays::ARRAY_FRAME, i, 0);
             EXPECT_EQ(frame, std::floor(frame));
             EXPECT_LT(frame, 9.0f);
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleRandom::Seed(3);
        ParticleSystemLayout layout;
        layout.m_propEmissionRate = ParticleDynamicProperty(20.0f);
        // Makes the rate a burst, so a single step of 0.1 s creates all 20 particles. Both
        // settings come before the case's own, which may therefore replace them.
        layout.m_propEmissionTime = ParticleDynamicProperty(0.0f);
        c.set(layout);
        ParticleTest::LifeRun run(layout);
        ASSERT_EQ(run.Step(0.1f), 20u);
        ParticleArrays arrays = run.Arrays();
        for (uint32_t i = 0; i < 20; ++i)
        {
            SCOPED_TRACE(i);
            c.check(arrays, i);
        }
    }
}

TEST(ParticleEmitterTest, StripsSpawnTheirHeadsScaledAndWide)
{
    ParticleSystemLayout layout;
    layout.m_bStrips = true;
    layout.m_iStripPoints = 4;
    layout.m_fStripWidth = 0.75f;
    layout.m_vEmitterOffset = {1.0f, 0.0f, 0.0f};
    // Two strips of 4 points each take 8 places, which is the count the step returns, though only
    // the two heads are filled in.
    layout.m_propEmissionRate = ParticleDynamicProperty(2.0f);
    layout.m_propEmissionTime = ParticleDynamicProperty(0.0f);
    ParticleTest::LifeRun run(layout);
    run.Instance().m_fScale = 2.0f;
    // Current and target scale are set alike, so the scale has no way left to go during the step.
    run.Instance().m_fTargetScale = 2.0f;
    ASSERT_EQ(run.Step(0.1f), 8u);
    ParticleArrays arrays = run.Arrays();
    // A strip's points lie together with the head first, so heads sit at multiples of the point
    // count.
    for (const uint32_t head : {0u, 4u})
    {
        SCOPED_TRACE(head);
        // The emitter offset of 1 is multiplied by the instance's scale of 2.
        EXPECT_EQ(arrays.GetVector(ParticleArrays::ARRAY_VERTEX, head, 0),
                  (Common::Vector3{2.0f, 0.0f, 0.0f}));
        // The width is stored unscaled, as the scale of 2 is kept beside it.
        EXPECT_EQ(arrays.GetHalfAsFloat(ParticleArrays::ARRAY_VERTEX, head, ParticleArrays::kVertexSizes),
                  0.75f);
        EXPECT_EQ(arrays.GetHalfAsFloat(ParticleArrays::ARRAY_VERTEX, head, ParticleArrays::kVertexScale),
                  2.0f);
    }
    EXPECT_EQ(arrays.GetFloat(ParticleArrays::ARRAY_MOTION, 1, ParticleArrays::kMotionLife), 0.0f)
        << "the strip's other points are not spawned here";
}

TEST(ParticleEmitterTest, ANinthVortexOrOscillatorIsAnOverrun)
{
    ParticleRandom::Seed(9);
    ParticleSystemLayout layout;
    for (int i = 0; i < 9; ++i)
    {
        // Centre, axis and speed are three parallel lists, so every vortex needs an entry in each.
        layout.m_vortexCentres.Add({});
        layout.m_vortexAxes.Add({0.0f, 0.0f, 1.0f});
        layout.m_vortexSpeeds.Add(ParticleDynamicProperty(1.0f));
    }
    // A single oscillator stays within its limit and shows that the vortex overrun does not spoil
    // the other fixed arrays.
    layout.m_oscillatorVectors.Add({});
    layout.m_oscillatorLow.Add(1.0f);
    layout.m_oscillatorHigh.Add(2.0f);
    // Set up before the run, so that a line logged while the instance is built or stepped is
    // caught.
    const Common::CLogCapture log;
    ParticleTest::LifeRun run(layout);
    run.Step(0.1f);
    EXPECT_EQ(log.CountContaining("Assert: Static array overrun"), 1u);
    const ParticleLayoutInstance& instance = run.Instance();
    // The ninth random is turned away and the count stays at the array's size, so nothing is
    // written past its end.
    EXPECT_EQ(instance.m_vortexRandoms.count, 8);
    EXPECT_EQ(instance.m_oscillatorRandoms.count, 1);
    EXPECT_EQ(instance.m_oscillatorValues.count, 1);
    EXPECT_EQ(instance.m_oscillatorValues.values[0], 0.0f);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_GE(instance.m_vortexRandoms.values[i], 0.0f);
        EXPECT_LE(instance.m_vortexRandoms.values[i], 1.0f);
    }
}
