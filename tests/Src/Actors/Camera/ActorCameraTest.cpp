// The camera actor's moves, orbit and turn: bounds held on their own side of zero, the heading
// kept or set, a quarter turn about the target.
#include <gtest/gtest.h>

#include "Src/Actors/Camera/ActorCamera.h"

using namespace Gnar;

namespace
{
void ExpectNear(const Common::Vector3& a, const Common::Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 0.001f);
    EXPECT_NEAR(a.y, b.y, 0.001f);
    EXPECT_NEAR(a.z, b.z, 0.001f);
}

TEST(ActorCameraTest, AClampedMoveHoldsTheTargetOnABoundOnlyOnItsOwnSideOfZero)
{
    struct SCase
    {
        Common::Vector3 delta;
        Common::Vector3 target;
    };
    // Bounds x -100..200, y 50..300, the target starting at (150, 100, 0).
    const SCase kCases[] = {
        {{100.0f, 0.0f, 0.0f}, {200.0f, 100.0f, 0.0f}},   // past the maximum: lands on it
        {{-400.0f, 0.0f, 0.0f}, {-100.0f, 100.0f, 0.0f}}, // past the minimum: lands on it
        {{0.0f, -80.0f, 7.0f}, {150.0f, 20.0f, 7.0f}},    // a positive minimum does not hold; z never
        {{0.0f, 500.0f, 0.0f}, {150.0f, 300.0f, 0.0f}},
    };
    for (const SCase& c : kCases)
    {
        CActorCamera camera;
        camera.SetBounds(-100.0f, 200.0f, 50.0f, 300.0f);
        camera.m_target = {150.0f, 100.0f, 0.0f};
        camera.m_eye = {150.0f, 0.0f, 500.0f};
        camera.MoveBy(c.delta, true);
        ExpectNear(camera.m_target, c.target);
        // The eye moves alike.
        ExpectNear(camera.m_eye, c.target + Common::Vector3(0.0f, -100.0f, 500.0f));
    }
    CActorCamera unbounded;
    unbounded.m_target = {10.0f, -10.0f, 0.0f};
    unbounded.MoveBy({5.0f, 5.0f, 0.0f}, true);
    // All bounds at 0: neither side is reachable.
    ExpectNear(unbounded.m_target, {0.0f, 0.0f, 0.0f});
    unbounded.MoveBy({500.0f, -500.0f, 0.0f}, false);
    ExpectNear(unbounded.m_target, {500.0f, -500.0f, 0.0f});
}

TEST(ActorCameraTest, AnOrbitKeepsTheHeadingOnlyForItsKeepValueAndATurnGoesAboutTheTarget)
{
    CActorCamera camera;
    camera.m_target = {100.0f, 100.0f, 0.0f};
    camera.m_eye = {130.0f, 140.0f, 900.0f};
    camera.SetOrbit(400.0f, 100.0f, CActorCamera::kKeepYaw);
    ExpectNear(camera.m_eye, {160.0f, 180.0f, 400.0f});
    camera.SetOrbit(300.0f, 50.0f, 0.0f);
    ExpectNear(camera.m_eye, {100.0f, 50.0f, 300.0f});
    ExpectNear(camera.GetViewDirection(),
               (camera.m_target - camera.m_eye).Scale(1.0f / (camera.m_target - camera.m_eye).Length()));
    camera.SetOrbit(300.0f, 50.0f, 90.0f);
    ExpectNear(camera.m_eye, {150.0f, 100.0f, 300.0f});
    camera.Orbit(3.14159265f / 2.0f);
    ExpectNear(camera.m_eye, {100.0f, 150.0f, 300.0f});
    ExpectNear(camera.m_target, {100.0f, 100.0f, 0.0f});
}
} // namespace
