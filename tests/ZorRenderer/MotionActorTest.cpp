// Motion actors on the set of their skeleton file, with clips given in code: ready once every
// entry has its clip, playing and stopping controls with their curves, durations and
// annotations, the step with its real-time fallback and the report past twenty controls, and
// the slots of a set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace ZorRenderer;

namespace
{
class MotionActorTest : public ::testing::Test
{
protected:
    void TearDown() override { SkeletonAnimSet::ReleaseAll(); }
    static uint32_t Id(const char* name) { return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu); }
    SkeletonAnimSet& Set() { return SkeletonAnimSet::Retrieve("anims/test"); }
    // The actor registered in the set (its slot in the link's handle once initialised).
    int32_t Register(CMotionActor& actor)
    {
        CAnimManager::GetInstance().RetrieveSkeletonAnimSet(nullptr, "anims/test", actor.GetLink(), &actor,
                                                            nullptr);
        return Set().FindMotionActor(&actor);
    }
    // "walk" of 2 s with "hit" at 0.5 and "sound" at 1.25.
    void GiveWalk()
    {
        Set().SetAnimation(Id("walk"), Skeleton::Animation(2.0f, {{0, 0.5f, "hit"}, {0, 1.25f, "sound"}}));
    }

    Link m_link;
    Common::CAssertCapture m_asserts;
};

TEST_F(MotionActorTest, IdsAreTheCrcOfTheNamesAndSetsAreFoundByTheirFile)
{
    EXPECT_EQ(Set().LoadAnimation("anims/test_walk.anim", "abc"), 899311407u);
    EXPECT_EQ(Set().GetKey(), Id("anims/test"));
    EXPECT_EQ(&SkeletonAnimSet::Retrieve("anims/test"), &Set());
    EXPECT_EQ(SkeletonAnimSet::Find("anims/other"), nullptr);
    // Registering again keeps the one entry.
    Set().LoadAnimation("anims/test_walk.anim", "abc");
    EXPECT_EQ(Set().GetAnimationCount(), 1);
}

TEST_F(MotionActorTest, AnActorBindsOnceEveryAnimationOfItsSetHasItsClip)
{
    Set().LoadAnimation("anims/test_walk.anim", "walk");
    Set().LoadAnimation("anims/test_idle.anim", "idle");
    CMotionActor actor(&m_link);
    EXPECT_FALSE(actor.Init(Set(), 0));
    EXPECT_EQ(actor.PlayAnimation(Id("walk"), true, 0.2f, 1.0f, false, true), nullptr);
    EXPECT_EQ(actor.GetAnimationDuration(Id("walk")), 0.0f);
    GiveWalk();
    EXPECT_FALSE(actor.Init(Set(), 0));
    EXPECT_FALSE(actor.IsInitialised());
    Set().SetAnimation(Id("idle"), Skeleton::Animation(1.0f, {}));
    EXPECT_TRUE(actor.Init(Set(), 0));
    EXPECT_EQ(m_link.GetInstanceHandle().index, 0);
    // Once initialised, a second Init changes nothing.
    EXPECT_FALSE(actor.Init(Set(), 3));
    EXPECT_EQ(m_link.GetInstanceHandle().index, 0);
    EXPECT_FLOAT_EQ(actor.GetAnimationDuration(Id("walk")), 2.0f);
    EXPECT_EQ(actor.GetAnimationDuration(Id("run")), 0.0f);
    EXPECT_EQ(actor.PlayAnimation(Id("run"), true, 0.2f, 1.0f, false, true), nullptr);
}

TEST_F(MotionActorTest, ControlsPlayWithTheirCurvesAndStepByTheScaledTime)
{
    GiveWalk();
    auto owned = std::make_unique<CMotionActor>(&m_link);
    CMotionActor& actor = *owned;
    ASSERT_TRUE(actor.Init(Set(), Register(actor)));
    Skeleton::AnimationControl* walk = actor.PlayAnimation(Id("walk"), true, 0.2f, 0.5f, false, true);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetPlaybackSpeed(), 0.5f);
    EXPECT_EQ(walk->GetCycleLimit(), 0u);
    EXPECT_EQ(std::vector<float>(walk->GetEaseInCurve(), walk->GetEaseInCurve() + 4),
              (std::vector<float>{0.0f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(walk->GetEaseOutCurve(), walk->GetEaseOutCurve() + 4),
              (std::vector<float>{1.0f, 0.75f, 0.25f, 0.0f}));
    EXPECT_EQ(walk->GetEaseStatus(), Skeleton::AnimationControl::EasingIn);
    Skeleton::AnimationControl* once = actor.PlayAnimation(Id("walk"), false, 0.0f, 1.0f, true, false);
    EXPECT_EQ(once->GetCycleLimit(), 1u);
    EXPECT_EQ(actor.GetControlCount(), 2);
    SkeletonAnimSet::StepAll(400.0f, 400.0f);
    EXPECT_FLOAT_EQ(walk->GetLocalTime(), 0.2f);
    EXPECT_FLOAT_EQ(once->GetLocalTime(), 0.4f);
    actor.StopAnimation(once);
    actor.StopAnimation(nullptr);
    EXPECT_EQ(actor.GetControlCount(), 1);

    // The game clock stands: only an actor with the real-time fallback moves, by the raw time.
    actor.Step(0.0f, 100.0f);
    EXPECT_FLOAT_EQ(walk->GetLocalTime(), 0.2f);
    actor.SetRealTimeFallback(true);
    actor.Step(0.0f, 100.0f);
    EXPECT_FLOAT_EQ(walk->GetLocalTime(), 0.25f);
    actor.Step(100.0f, 1000.0f);
    EXPECT_FLOAT_EQ(walk->GetLocalTime(), 0.3f);
    // The manager's removal destroys the registered actor.
    CAnimManager::GetInstance().RemoveMotionActor(m_link.GetInstanceHandle());
    (void)owned.release();
    EXPECT_EQ(Set().GetActor(0), nullptr);
}

TEST_F(MotionActorTest, AnnotationsComeInTheClipsOrderAndTheirTimeByExactText)
{
    GiveWalk();
    CMotionActor actor(&m_link);
    std::vector<AnimationAnnotation> list;
    actor.GetAnnotations(Id("walk"), list); // not bound yet: none
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(actor.Init(Set(), 0));
    actor.GetAnnotations(Id("walk"), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].m_szText, "hit");
    EXPECT_EQ(list[0].m_fTime, 0.5f);
    EXPECT_STREQ(list[1].m_szText, "sound");
    EXPECT_EQ(list[1].m_fTime, 1.25f);
    EXPECT_EQ(actor.GetAnnotationTime(Id("walk"), "sound"), 1.25f);
    EXPECT_EQ(actor.GetAnnotationTime(Id("walk"), "Sound"), 0.0f);
    EXPECT_EQ(actor.GetAnnotationTime(Id("walk"), "step"), 0.0f);
    EXPECT_EQ(m_asserts.Count(), 0u);
    actor.GetAnnotations(Id("run"), list);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Pointer on animation is NULL"});
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(MotionActorTest, MoreThanTwentyControlsAreReportedAtEachStepAndStillPlay)
{
    GiveWalk();
    CMotionActor actor(&m_link);
    ASSERT_TRUE(actor.Init(Set(), 0));
    for (int i = 0; i < CMotionActor::kMaxControls; ++i)
        actor.PlayAnimation(Id("walk"), true, 0.0f, 1.0f, true, true);
    actor.Step(50.0f, 50.0f);
    EXPECT_EQ(m_asserts.Count(), 0u);
    Skeleton::AnimationControl* last = actor.PlayAnimation(Id("walk"), true, 0.0f, 1.0f, true, true);
    actor.Step(50.0f, 50.0f);
    actor.Step(50.0f, 50.0f);
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"Too much control on anim !", "Too much control on anim !"}));
    EXPECT_FLOAT_EQ(last->GetLocalTime(), 0.1f);
}

TEST_F(MotionActorTest, ActorsTakeTheFirstFreeSlotOnceAndTheSetReportsThoseLeftWhenItGoes)
{
    Link second;
    Link third;
    auto a = std::make_unique<CMotionActor>(&m_link);
    CMotionActor b(&second);
    EXPECT_EQ(Register(*a), 0);
    EXPECT_EQ(Register(*a), 0);
    EXPECT_EQ(Register(b), 1);
    EXPECT_EQ(Set().GetSlotCount(), 2);
    EXPECT_EQ(m_link.GetInstanceHandle().owner, Id("anims/test"));
    CAnimManager::GetInstance().RemoveMotionActor({Id("anims/test"), 0});
    (void)a.release();
    CMotionActor c(&third);
    EXPECT_EQ(Register(c), 0);
    EXPECT_EQ(Set().GetSlotCount(), 2);
    // Removing an empty slot or from an unknown set is reported and changes nothing.
    CAnimManager::GetInstance().RemoveMotionActor({Id("anims/test"), 5});
    CAnimManager::GetInstance().RemoveMotionActor({Id("anims/none"), 0});
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"No motion Actor : a link has an old reference ?",
                                        "No Mograph Actor, RetrieveMogrpahActor has been called ?"}));
    m_asserts.Clear();
    // The set goes with two actors still in it: each is reported and left alone.
    SkeletonAnimSet::ReleaseAll();
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"All motion actors need to be deleted first.",
                                        "All motion actors need to be deleted first."}));
    EXPECT_EQ(c.GetLink(), &third);
}
} // namespace
