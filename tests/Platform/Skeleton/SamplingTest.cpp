// Sampling and blending clips into poses, model-space poses, and the ease curves.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Skeleton/AnimatedSkeleton.h"

using namespace Skeleton;

namespace
{
const Common::Quaternion kQuarterTurnZ(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));

class SamplingTest : public ::testing::Test
{
protected:
    // Root at the origin, arm 10 up the root's z; the clip moves the arm from x 0 to x 4 while
    // it turns a quarter about z.
    ::Skeleton::Skeleton m_skeleton{{{"root", -1, {}}, {"arm", 0, {{0, 0, 10}, {}}}}};
    Animation m_clip{2.0f, 2, 1, {{{0, 0, 0}, {}}, {{4, 0, 0}, kQuarterTurnZ}}, {}};
    AnimationBinding m_binding{&m_clip, {1}};
    AnimatedSkeleton m_animated{m_skeleton};
};

TEST_F(SamplingTest, WithoutWeightEveryBoneKeepsItsReferencePose)
{
    Pose pose(m_skeleton);
    pose.AccessUnsyncedLocal()[1] = {{9, 9, 9}, {}};
    m_animated.SampleAndCombineAnimations(pose);
    EXPECT_EQ(pose.GetLocal()[1], m_skeleton.GetBone(1).m_reference);
    AnimationControl* control =
        m_animated.AddAnimationControl(std::make_unique<AnimationControl>(&m_binding, false, 0));
    ASSERT_EQ(control->GetWeight(), 0.0f);
    m_animated.SampleAndCombineAnimations(pose);
    EXPECT_EQ(pose.GetLocal()[1], m_skeleton.GetBone(1).m_reference);
    EXPECT_EQ(m_animated.GetAnimationControlCount(), 1);
    m_animated.RemoveAnimationControl(control);
    EXPECT_EQ(m_animated.GetAnimationControlCount(), 0);
}

TEST_F(SamplingTest, AFullWeightControlInterpolatesBetweenItsFrames)
{
    AnimationControl* control =
        m_animated.AddAnimationControl(std::make_unique<AnimationControl>(&m_binding, true, 0));
    control->SetLocalTime(0.5f); // a quarter of the way
    Pose pose(m_skeleton);
    m_animated.SampleAndCombineAnimations(pose);
    const Transform& arm = pose.GetLocal()[1];
    EXPECT_FLOAT_EQ(arm.m_translation.x, 1.0f);
    // Normalised linear rotation a quarter of the way to the quarter turn.
    const float z = 0.25f * std::sqrt(0.5f), w = 0.75f + 0.25f * std::sqrt(0.5f);
    const float length = std::sqrt(z * z + w * w);
    EXPECT_FLOAT_EQ(arm.m_rotation.z, z / length);
    EXPECT_FLOAT_EQ(arm.m_rotation.w, w / length);
    // The root has no track: its reference.
    EXPECT_EQ(pose.GetLocal()[0], m_skeleton.GetBone(0).m_reference);
    // Past the end the last frame holds.
    control->SetLocalTime(5.0f);
    m_animated.SampleAndCombineAnimations(pose);
    EXPECT_FLOAT_EQ(pose.GetLocal()[1].m_translation.x, 4.0f);
}

TEST_F(SamplingTest, TwoControlsOfHalfWeightBlendToTheMidpointWithAlignedSigns)
{
    // The same end pose with its quaternion negated: the blend must not cancel it.
    Animation flipped{2.0f,
                      1,
                      1,
                      {{{4, 0, 0}, {-kQuarterTurnZ.x, -kQuarterTurnZ.y, -kQuarterTurnZ.z, -kQuarterTurnZ.w}}},
                      {}};
    Animation start{2.0f, 1, 1, {{{0, 0, 0}, {}}}, {}};
    AnimationBinding toEnd(&flipped, {1}), toStart(&start, {1});
    for (AnimationBinding* binding : {&toStart, &toEnd})
    {
        AnimationControl* control =
            m_animated.AddAnimationControl(std::make_unique<AnimationControl>(binding, false, 0));
        control->EaseIn(1.0f);
        control->Step(0.5f); // the curve's midpoint: weight 0.5
        ASSERT_FLOAT_EQ(control->GetWeight(), 0.5f);
    }
    Pose pose(m_skeleton);
    m_animated.SampleAndCombineAnimations(pose);
    const Transform& arm = pose.GetLocal()[1];
    EXPECT_FLOAT_EQ(arm.m_translation.x, 2.0f);
    // Half of the quarter turn: an eighth turn about z.
    EXPECT_NEAR(std::fabs(arm.m_rotation.z), std::sin(3.14159265f / 8.0f), 1e-6f);
    EXPECT_NEAR(std::fabs(arm.m_rotation.w), std::cos(3.14159265f / 8.0f), 1e-6f);
}

TEST_F(SamplingTest, AWeightBelowOneIsMadeUpByTheReferencePose)
{
    Animation away{1.0f, 1, 1, {{{0, 0, 20}, {}}}, {}};
    AnimationBinding binding(&away, {1});
    AnimationControl* control =
        m_animated.AddAnimationControl(std::make_unique<AnimationControl>(&binding, false, 0));
    control->EaseIn(1.0f);
    control->Step(0.25f);
    const float w = control->GetWeight();
    // The default ease-in curve (0, 0, 1, 1) at a quarter.
    EXPECT_FLOAT_EQ(w, 3.0f * 0.75f * 0.0625f + 0.015625f);
    Pose pose(m_skeleton);
    m_animated.SampleAndCombineAnimations(pose);
    EXPECT_FLOAT_EQ(pose.GetLocal()[1].m_translation.z, 10.0f + 10.0f * w);
}

TEST_F(SamplingTest, ModelSpaceComesFromTheLocalPoseWhenOutOfDate)
{
    Pose pose(m_skeleton);
    pose.AccessUnsyncedLocal()[0] = {{1, 2, 3}, kQuarterTurnZ};
    EXPECT_TRUE(pose.IsModelOutOfDate(1));
    const Transform arm = pose.GetBoneModelSpace(1);
    EXPECT_FALSE(pose.IsModelOutOfDate(1));
    EXPECT_FALSE(pose.IsModelOutOfDate(0));
    EXPECT_FLOAT_EQ(arm.m_translation.x, 1.0f);
    EXPECT_FLOAT_EQ(arm.m_translation.z, 13.0f);
    EXPECT_FLOAT_EQ(arm.m_rotation.z, kQuarterTurnZ.z);
    // Turned a quarter about z, the root's x axis becomes y.
    pose.AccessUnsyncedLocal()[1] = {{1, 0, 0}, {}};
    EXPECT_TRUE(pose.IsModelOutOfDate(0));
    const Transform moved = pose.AccessSyncedModel()[1];
    EXPECT_NEAR(moved.m_translation.x, 1.0f, 1e-6f);
    EXPECT_NEAR(moved.m_translation.y, 3.0f, 1e-6f);
}

TEST(EaseCurveTest, TheWeightFollowsItsCubicBezierCurve)
{
    const Animation clip(1.0f, {});
    const AnimationBinding binding(&clip, {});
    struct SCase
    {
        const char* name;
        float in[4], out[4];
        float at, weightIn, weightOut;
    };
    // B(u) = (1-u)^3 a + 3 (1-u)^2 u b + 3 (1-u) u^2 c + u^3 d.
    const SCase cases[] = {
        {"defaults at a quarter", {0, 0, 1, 1}, {1, 1, 0, 0}, 0.25f, 0.15625f, 0.84375f},
        {"soft curves at a quarter", {0, 0.75f, 1, 1}, {1, 0.75f, 0.25f, 0}, 0.25f, 0.47265625f, 0.7734375f},
        {"soft curves at three quarters",
         {0, 0.75f, 1, 1},
         {1, 0.75f, 0.25f, 0},
         0.75f,
         0.94921875f,
         0.2265625f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationControl control(&binding, false, 0);
        control.SetEaseInCurve(c.in[0], c.in[1], c.in[2], c.in[3]);
        control.SetEaseOutCurve(c.out[0], c.out[1], c.out[2], c.out[3]);
        control.EaseIn(1.0f);
        control.Step(c.at);
        EXPECT_FLOAT_EQ(control.GetWeight(), c.weightIn);
        control.Step(1.0f);
        ASSERT_EQ(control.GetWeight(), 1.0f);
        control.EaseOut(1.0f);
        control.Step(c.at);
        EXPECT_FLOAT_EQ(control.GetWeight(), c.weightOut);
    }
}
} // namespace
