// The prop animation player on a render object of its own: a play deferred while the object
// loads, the same animation again, a new speed, the fades before the end, stopping, the idle
// variants with their sound on the cosmetic generator, and durations from the registered clip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Random.h"
#include "Platform/Skeleton/AnimationControl.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "Support/MockSoundManager.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;
using ::testing::_;

namespace
{
// Runs the prop animation player on a real render object with clips that have a length but no
// tracks, and checks its current and fading records after measured steps of time. Make builds the
// object and attaches the player; Frame moves time on and then updates the player. Random choices
// are predicted by a second generator with the same seed, which works as long as both take the
// same draws in the same order. The clip sets and the game's sound are global, so the fixture
// clears them when a test ends.
constexpr const char* kSet = "anims/proptest";
constexpr int16_t kLoop = SAnimPlayerState::kLoop;
constexpr int16_t kHeld = SAnimPlayerState::kKeepAfterEnd;
// Used below for plays that run to the very end of the clip instead of being handed to the fade
// shortly before it.
constexpr int16_t kNoMargin = SAnimPlayerState::kShortFadeOut;

// Clips are registered and looked up by this checksum of their name, so tests that register and
// tests that compare ids must both use it.
uint32_t Id(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

class PropAnimTest : public ::testing::Test
{
protected:
    PropAnimTest()
    {
        auto sound = std::make_unique<TestSupport::CNiceMockSoundManager>();
        // The plain pointer is taken before ownership moves into the game sound. It stays usable
        // for expectations until the destructor replaces that sound.
        m_sound = sound.get();
        CGame::GetInstance().SetSound(std::make_unique<CGameSound>(std::move(sound), nullptr));
        // Idle variants are drawn from this generator. Seeding it like m_expected lets a test work
        // out the draw before the player makes it.
        CGame::GetInstance().GetInterfaceRandom().Seed(kSeed);
        m_expected.Seed(kSeed);
    }
    ~PropAnimTest() override
    {
        // The object goes first, as it plays clips from the sets released next.
        m_pObject.reset();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
        CGame::GetInstance().SetSound(nullptr);
    }
    ZorRenderer::SkeletonAnimSet& Set() { return ZorRenderer::SkeletonAnimSet::Retrieve(kSet); }
    void Clip(const char* name, float seconds)
    {
        // The empty track list is enough, because the player's timing depends on the length alone.
        Set().SetAnimation(Id(name), Skeleton::Animation(seconds, {}));
    }
    // An animated object whose set has the clips walk (2 s) and once (1 s), and the player on it.
    void Make(bool loaded = true)
    {
        Clip("walk", 2.0f);
        Clip("once", 1.0f);
        Gfx::CObjectDesc desc;
        std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "%s", kSet);
        desc.m_bAnimated = true;
        m_pObject = Gfx::CObject::Create(desc);
        // A registered animation without its clip keeps the object loading.
        if (!loaded)
            m_pObject->LoadAnimation("anims/proptest_late.anim", "late");
        m_anim.SetObject(m_pObject.get(), m_pObject.get());
        m_pObject->Update();
    }
    void Frame(float ms)
    {
        // Time moves first and the player is updated after it, so the update sees the new local
        // time and can react in the same frame. The step is in milliseconds, while clip times are
        // in seconds.
        m_pObject->GetMotionActor()->Step(ms, ms);
        m_anim.Update();
    }
    const SAnimRecord& Current() const { return m_anim.GetCurrent(); }
    const SAnimRecord& Fading() const { return m_anim.GetFading(); }

    static constexpr uint32_t kSeed = 4711;
    TestSupport::CNiceMockSoundManager* m_sound = nullptr;
    std::unique_ptr<Gfx::CObject> m_pObject;
    CPropAnim m_anim;
    Common::CRandom m_expected;
};

TEST_F(PropAnimTest, APlayOnALoadingObjectStartsAfterItLoadsWithItsFlagsSpeedAndTime)
{
    Make(false);
    ASSERT_FALSE(m_pObject->IsLoaded());
    // The play is accepted although nothing can start yet: the record keeps the request without a
    // control and marks it as deferred.
    EXPECT_TRUE(m_anim.Play(Id("walk"), kLoop | kNoMargin, 0.5f, 0.75f, false));
    EXPECT_EQ(Current().m_pControl, nullptr);
    EXPECT_EQ(Current().m_iFlags, kLoop | kNoMargin | SAnimPlayerState::kDeferredStart);
    // An update while the object still loads must leave the request waiting.
    m_anim.Update();
    EXPECT_TRUE(Current().IsPending());
    // This is the clip that Make(false) left out; with it the object can finish loading in the
    // next update.
    Clip("late", 1.0f);
    m_anim.Update();
    ASSERT_TRUE(m_pObject->IsLoaded());
    ASSERT_NE(Current().m_pControl, nullptr);
    EXPECT_EQ(Current().m_uAnimationId, Id("walk"));
    // The deferred mark is removed on the start, while the flags of the request, its speed and its
    // time are kept.
    EXPECT_EQ(Current().m_iFlags, kLoop | kNoMargin);
    EXPECT_EQ(Current().m_fSpeed, 0.5f);
    EXPECT_EQ(Current().m_pControl->GetLocalTime(), 0.75f);
    EXPECT_EQ(Current().m_pControl->GetPlaybackSpeed(), 0.5f);
    EXPECT_EQ(Current().m_pControl->GetCycleLimit(), 0u);
    EXPECT_EQ(m_pObject->GetMotionActor()->GetControlCount(), 1);
}

TEST_F(PropAnimTest, TheLoopAgainChangesNothingAndANewSpeedGoesOnFromTheSameTime)
{
    Make();
    ASSERT_TRUE(m_anim.PlayByName("walk", kLoop, 1.0f, 0.0f));
    Skeleton::AnimationControl* walk = Current().m_pControl;
    Frame(400.0f);
    // For a loop that already runs, the call reports success but does nothing: the same control
    // goes on and the new speed 3 is ignored.
    EXPECT_TRUE(m_anim.PlayByName("walk", kLoop, 3.0f, 0.0f));
    EXPECT_EQ(Current().m_pControl, walk);
    EXPECT_EQ(Current().m_fSpeed, 1.0f);
    EXPECT_EQ(Fading().m_pControl, nullptr);

    // Without the loop, a new speed goes on from where it is: the old control goes at once.
    EXPECT_TRUE(m_anim.PlayByName("walk", 0, 2.0f, 0.0f));
    ASSERT_NE(Current().m_pControl, nullptr);
    // The 0.4 s are the 400 ms played before the change; the requested start time of 0 is not
    // used.
    EXPECT_FLOAT_EQ(Current().m_pControl->GetLocalTime(), 0.4f);
    EXPECT_EQ(Current().m_pControl->GetPlaybackSpeed(), 2.0f);
    EXPECT_EQ(Fading().m_pControl, nullptr);
    // A count of 1 shows that the old control was removed at once and is not fading behind the new
    // one.
    EXPECT_EQ(m_pObject->GetMotionActor()->GetControlCount(), 1);

    // Another animation: the current one eases out over 0.5 s.
    Skeleton::AnimationControl* previous = Current().m_pControl;
    EXPECT_TRUE(m_anim.PlayByName("once", 0, 1.0f, 0.0f));
    EXPECT_EQ(Fading().m_pControl, previous);
    EXPECT_EQ(previous->GetEaseStatus(), Skeleton::AnimationControl::EasingOut);
    // The fade takes 500 ms: after 499 ms the old control is still there, and 2 ms later, at 501,
    // it is gone.
    Frame(499.0f);
    EXPECT_EQ(Fading().m_pControl, previous);
    Frame(2.0f);
    EXPECT_EQ(Fading().m_pControl, nullptr);
    EXPECT_EQ(m_pObject->GetMotionActor()->GetControlCount(), 1);
    // An unknown animation starts nothing.
    EXPECT_FALSE(m_anim.PlayByName("jump", 0, 1.0f, 0.0f));
}

TEST_F(PropAnimTest, AnimationsThatDoNotLoopFadeBeforeTheirEndByTheirFlags)
{
    struct SCase
    {
        const char* name;
        int16_t flags;
        float speed, start;
        float before, after; // local times: still playing, then handed to the fade
        float fade;
    };
    // The clip lasts 1 s. Forwards, the margin of 0.2 s puts the change at 0.8 s, between 0.79 and
    // 0.81. Backwards from 1 s, the margin of 0.05 s puts it between 0.06 and 0.04. Without a
    // margin the clip plays until 1 s.
    const SCase cases[] = {
        {"forwards, 0.2 s before the end", 0, 1.0f, 0.0f, 0.79f, 0.81f, 0.2f},
        {"backwards, 0.05 s before its start", 0, -1.0f, 1.0f, 0.06f, 0.04f, 0.05f},
        {"no margin: at the end", kNoMargin, 1.0f, 0.0f, 0.99f, 1.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make();
        ASSERT_TRUE(m_anim.PlayByName("once", c.flags, c.speed, c.start));
        Skeleton::AnimationControl* once = Current().m_pControl;
        // The distance between the local times is taken without its sign, as backwards play also
        // needs a positive step: from 1 to 0.06 it is 940 ms. This holds because the speeds are 1
        // and -1.
        Frame(std::fabs(c.before - c.start) * 1000.0f);
        EXPECT_EQ(Current().m_pControl, once);
        // The extra millisecond keeps rounding from stopping just short of the change: 0.79 to
        // 0.81 becomes a step of 21 ms.
        Frame(std::fabs(c.after - c.before) * 1000.0f + 1.0f);
        EXPECT_EQ(Current().m_pControl, nullptr);
        EXPECT_EQ(Fading().m_pControl, once);
        // With a fade of 0 the control has already eased out when it is handed over, yet it still
        // sits in the fading record.
        EXPECT_EQ(once->GetEaseStatus(), c.fade > 0.0f ? Skeleton::AnimationControl::EasingOut
                                                       : Skeleton::AnimationControl::EasedOut);
        m_pObject.reset();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
        // The next case needs a player without records, since the old ones refer to controls of
        // the object just deleted.
        m_anim = CPropAnim();
    }
    // A held animation stays at its end.
    Make();
    ASSERT_TRUE(m_anim.PlayByName("once", kHeld, 1.0f, 0.0f));
    // 30 steps of 100 ms are 3 s, three times the clip, and the local time must still stand at its
    // end.
    for (int frame = 0; frame < 30; ++frame)
        Frame(100.0f);
    ASSERT_NE(Current().m_pControl, nullptr);
    EXPECT_EQ(Current().m_pControl->GetLocalTime(), 1.0f);
}

TEST_F(PropAnimTest, StopFadesTheCurrentAnimationOverHalfASecond)
{
    Make();
    // With nothing playing there is nothing to stop, and the call says so.
    EXPECT_FALSE(m_anim.Stop());
    m_anim.PlayByName("walk", kLoop, 1.0f, 0.0f);
    Skeleton::AnimationControl* walk = Current().m_pControl;
    EXPECT_TRUE(m_anim.Stop());
    // The current record is empty at once; the control moves to the fading record and eases out
    // there.
    EXPECT_EQ(Current().m_pControl, nullptr);
    EXPECT_EQ(Fading().m_pControl, walk);
    Frame(100.0f);
    EXPECT_EQ(Fading().m_pControl, walk);
    // 100 and 401 ms make 501, just past the half second.
    Frame(401.0f);
    EXPECT_EQ(Fading().m_pControl, nullptr);
    EXPECT_EQ(m_pObject->GetMotionActor()->GetControlCount(), 0);
    // Without idle variants nothing else plays.
    EXPECT_EQ(Current().m_pControl, nullptr);
    // The idle state counts as started even with no variants, although no control plays.
    EXPECT_TRUE(m_anim.HasStartedIdle());
}

TEST_F(PropAnimTest, PlayForDurationFitsOneCycleIntoTheSecondsFromTheRegisteredClip)
{
    struct SCase
    {
        const char* name;
        float duration, speed;
    };
    // The speed is the clip's length divided by the wanted seconds: walk lasts 2 s, so 4 s give
    // 0.5 and 0.5 s give 4. A duration of zero or below gives speed 1, and so does "late", which
    // has no clip to take a length from.
    const SCase cases[] = {{"walk", 4.0f, 0.5f},
                           {"walk", 0.5f, 4.0f},
                           {"walk", 0.0f, 1.0f},
                           {"walk", -2.0f, 1.0f},
                           {"late", 3.0f, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.duration));
        // The object still loads: the length comes from the set's clip all the same.
        Make(false);
        m_anim.PlayForDuration(c.name, kLoop, c.duration, 0.0f);
        EXPECT_EQ(Current().m_fSpeed, c.speed);
        m_pObject.reset();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
        m_anim = CPropAnim();
    }
}

TEST_F(PropAnimTest, ThreeIdleVariantsAreDrawnOnTheCosmeticGeneratorWithTheSoundOfTheFirst)
{
    for (const char* name : {"idle", "idle_01", "idle_02"})
        Clip(name, 0.5f);
    Make();
    m_anim.SetIdleAnimationCount(3);
    m_anim.SetIdleSound("snd_ambiant_metalgrid");
    const uint32_t sound = CGameSound::GetSoundId("snd_ambiant_metalgrid");
    int ones = 0;
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        // This copies the player's first draw: 1 picks idle_01, 2 picks idle_02 and any other
        // value the plain idle.
        const uint32_t v = m_expected.Rand32Range(10, 1);
        const char* name = v == 1 ? "idle_01" : (v == 2 ? "idle_02" : "idle");
        // In the first round alone a second draw sets the start in hundredths of a second, up to
        // the clip's 0.5 s: a draw of 25 starts it at 0.25 s. It has to come after the draw of the
        // variant, or both generators would part ways.
        const float start = round == 0 ? static_cast<float>(m_expected.Rand32Range(50, 1)) / 100.0f : 0.0f;
        ones += v == 1 ? 1 : 0;
        // The sound goes with idle_01 and no other variant. The expectation is set before the
        // update and verified right after it, so a sound in a wrong round fails in that round.
        EXPECT_CALL(*m_sound, Play3DSound(sound, 0, _, false, 1.0f, 0.0f, 250.0f, 2500.0f, 2))
            .Times(v == 1 ? 1 : 0);
        m_anim.Update();
        ::testing::Mock::VerifyAndClearExpectations(m_sound);
        ASSERT_NE(Current().m_pControl, nullptr);
        EXPECT_EQ(Current().m_uAnimationId, Id(name));
        EXPECT_EQ(Current().m_iFlags, kNoMargin);
        EXPECT_EQ(Current().m_pControl->GetLocalTime(), start);
        // Played to its end, it hands over to the next draw.
        m_pObject->GetMotionActor()->Step(500.0f, 500.0f);
    }
    // Guards the test itself: if idle_01 did not come up in 40 rounds, the sound would not have
    // been checked.
    EXPECT_GT(ones, 0);
}

TEST_F(PropAnimTest, OneIdleVariantLoopsFromARandomTimeAndNoneStaysStill)
{
    // Make does not register this clip, so it is added first; its 2 s are the 200 hundredths drawn
    // from below.
    Clip("idle", 2.0f);
    Make();
    m_anim.SetIdleAnimationCount(1);
    m_anim.Update();
    ASSERT_NE(Current().m_pControl, nullptr);
    EXPECT_EQ(Current().m_uAnimationId, Id("idle"));
    // A single variant loops, while with three variants each plays once and makes room for the
    // next draw.
    EXPECT_EQ(Current().m_iFlags, kLoop);
    EXPECT_EQ(Current().m_pControl->GetLocalTime(),
              static_cast<float>(m_expected.Rand32Range(200, 1)) / 100.0f);
    EXPECT_TRUE(m_anim.HasStartedIdle());
    // Stopped, it starts again from 0.
    m_anim.Stop();
    m_anim.Update();
    ASSERT_NE(Current().m_pControl, nullptr);
    // The random start is for the first idle; a restart after Stop begins at 0.
    EXPECT_EQ(Current().m_pControl->GetLocalTime(), 0.0f);

    // A clip shorter than a hundredth of a second starts at 0 without a draw.
    m_pObject.reset();
    ZorRenderer::SkeletonAnimSet::ReleaseAll();
    m_anim = CPropAnim();
    // 0.005 s is half of a hundredth, which leaves no whole hundredth to draw from.
    Clip("idle", 0.005f);
    Make();
    m_anim.SetIdleAnimationCount(1);
    const uint32_t next = m_expected.Rand32Range(1000, 1);
    m_anim.Update();
    ASSERT_NE(Current().m_pControl, nullptr);
    EXPECT_EQ(Current().m_pControl->GetLocalTime(), 0.0f);
    // Both generators had taken the same draws before. If the update had drawn a number, the
    // game's generator would be one step ahead and the values would normally differ.
    EXPECT_EQ(CGame::GetInstance().GetInterfaceRandom().Rand32Range(1000, 1), next);

    m_pObject.reset();
    ZorRenderer::SkeletonAnimSet::ReleaseAll();
    m_anim = CPropAnim();
    Make();
    // No number of idle variants is set on this new player, so the update has nothing to play but
    // still marks the idle state as started.
    m_anim.Update();
    EXPECT_EQ(Current().m_pControl, nullptr);
    EXPECT_TRUE(m_anim.HasStartedIdle());
    EXPECT_EQ(m_pObject->GetMotionActor()->GetControlCount(), 0);
}
} // namespace
