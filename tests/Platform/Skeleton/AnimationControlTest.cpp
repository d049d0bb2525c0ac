// A playing clip: its time through looping and single cycles, forwards and backwards, and its
// ease in and out along its curves.
#include <gtest/gtest.h>

#include "Platform/Skeleton/AnimationControl.h"

using Skeleton::Animation;
using Skeleton::AnimationBinding;
using Skeleton::AnimationControl;

namespace
{
// A one-second clip without content, since the tests here need only its duration.
const Animation kSecond(1.0f, {});
const AnimationBinding kSecondBinding(&kSecond, {});

TEST(AnimationControlTest, TheLocalTimeWrapsWhenLoopingAndStopsAtTheEndOfTheLastCycle)
{
    struct SCase
    {
        const char* name;
        uint32_t cycles;
        float speed, start, step, time;
    };
    // With 0 cycles the time wraps by the duration: 0.75 + 0.5 = 1.25 gives 0.25, 0.25 - 0.5 =
    // -0.25 gives 0.75, and at double speed a step of 0.75 moves 1.5 and gives 0.5. A single cycle
    // stops at 1, or at 0 when played backwards. With two cycles the first end still wraps.
    const SCase cases[] = {
        {"looping on", 0, 1.0f, 0.75f, 0.5f, 0.25f},
        {"looping backwards", 0, -1.0f, 0.25f, 0.5f, 0.75f},
        {"looping twice as fast", 0, 2.0f, 0.0f, 0.75f, 0.5f},
        {"once to its end", 1, 1.0f, 0.75f, 0.5f, 1.0f},
        {"once backwards to its start", 1, -1.0f, 0.25f, 0.5f, 0.0f},
        {"twice: the first end wraps", 2, 1.0f, 0.75f, 0.5f, 0.25f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationControl control(&kSecondBinding, true, c.cycles);
        control.SetPlaybackSpeed(c.speed);
        control.SetLocalTime(c.start);
        control.Step(c.step);
        EXPECT_FLOAT_EQ(control.GetLocalTime(), c.time);
        EXPECT_FLOAT_EQ(control.GetDuration(), 1.0f);
    }
    // Without a binding there is no duration to wrap by, so the time stays at 0.
    AnimationControl unbound(nullptr, true, 0);
    unbound.Step(0.5f);
    EXPECT_EQ(unbound.GetLocalTime(), 0.0f);
    EXPECT_EQ(unbound.GetDuration(), 0.0f);
}

TEST(AnimationControlTest, TheWeightEasesInAndOutOverItsTimeFromEndToEnd)
{
    AnimationControl control(&kSecondBinding, false, 0);
    EXPECT_EQ(control.GetWeight(), 0.0f);
    control.EaseIn(0.2f);
    control.Step(0.1f);
    EXPECT_NEAR(control.GetWeight(), 0.5f, 1e-6f);
    EXPECT_EQ(control.GetEaseStatus(), AnimationControl::EasingIn);
    // The steps add up to 0.25, past the ease time of 0.2, so the weight must stop at exactly 1.
    control.Step(0.15f);
    EXPECT_EQ(control.GetWeight(), 1.0f);
    EXPECT_EQ(control.GetEaseStatus(), AnimationControl::EasedIn);
    control.EaseOut(0.5f);
    control.Step(0.25f);
    EXPECT_NEAR(control.GetWeight(), 0.5f, 1e-6f);
    EXPECT_FALSE(control.IsEasedOut());
    control.Step(0.25f);
    EXPECT_TRUE(control.IsEasedOut());
    EXPECT_EQ(control.GetWeight(), 0.0f);
    // A time of at most one float epsilon is at once.
    AnimationControl now(&kSecondBinding, false, 0);
    // No Step follows in this part: EaseIn and EaseOut have to set the final weight themselves.
    now.EaseIn(1.1920929e-7f);
    EXPECT_EQ(now.GetWeight(), 1.0f);
    now.EaseOut(0.0f);
    EXPECT_TRUE(now.IsEasedOut());
}
} // namespace
