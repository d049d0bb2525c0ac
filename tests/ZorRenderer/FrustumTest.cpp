// The frustum: bounds from a field of view or an extent, both projections, the planes of a
// table of cameras (a point just outside a side is outside that plane only), the record's
// layout, the box test per plane and against the planes with its masks and remembered plane,
// and the sphere test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Frustum.h"

using namespace ZorRenderer;

namespace
{
Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

// The planes a point is outside of, as a mask.
uint32_t OutsideMask(const FrustumPlanes& planes, const Common::Vector3& point)
{
    uint32_t mask = 0;
    for (int i = 0; i < FrustumPlanes::kPlaneCount; ++i)
        if (planes.Normal(i).Dot(point) + planes.Constant(i) > 0.0f)
            mask |= 1u << i;
    return mask;
}

FrustumPlanes PlanesOf(const Camera& camera)
{
    FrustumPlanes planes;
    Frustum::ComputePlanes(camera.GetFrustum(), camera.GetView(), camera.GetPosition(), planes);
    return planes;
}
} // namespace

TEST(FrustumTest, BoundsFromAFieldOfViewOrAnExtent)
{
    Frustum frustum;
    frustum.SetPerspective(2.0f, 90.0f, 10.0f, 500.0f, false);
    EXPECT_FLOAT_EQ(frustum.m_top, 10.0f);
    EXPECT_FLOAT_EQ(frustum.m_bottom, -10.0f);
    EXPECT_FLOAT_EQ(frustum.m_left, -20.0f);
    EXPECT_FLOAT_EQ(frustum.m_right, 20.0f);
    EXPECT_EQ(frustum.m_near, 10.0f);
    EXPECT_EQ(frustum.m_far, 500.0f);
    EXPECT_EQ(frustum.m_orthographic, 0);
    frustum.SetOrthographic(5.0f, 300.0f);
    EXPECT_EQ(frustum.m_orthographic, 1);
    EXPECT_EQ(frustum.m_near, 5.0f);
    EXPECT_EQ(frustum.m_far, 300.0f);
    EXPECT_EQ(frustum.m_top, 300.0f);
    EXPECT_EQ(frustum.m_right, 300.0f);
    EXPECT_EQ(frustum.m_left, -300.0f);
    EXPECT_EQ(frustum.m_bottom, -300.0f);
}

TEST(FrustumTest, ProjectionsMapDepthToZeroOne)
{
    Frustum frustum;
    frustum.SetPerspective(1.0f, 90.0f, 10.0f, 1000.0f, false);
    const Common::Matrix4 p = frustum.ComputeProjection();
    EXPECT_FLOAT_EQ(p(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(p(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(p(2, 2), 1000.0f / (10.0f - 1000.0f));
    EXPECT_FLOAT_EQ(p(2, 3), 10.0f * 1000.0f / (10.0f - 1000.0f));
    EXPECT_EQ(p(3, 2), -1.0f);
    EXPECT_EQ(p(3, 3), 0.0f);
    EXPECT_EQ(p(0, 2), 0.0f);
    // The near plane maps to depth 0, the far plane to 1.
    EXPECT_NEAR(p.TransformCoord({0.0f, 0.0f, -10.0f}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(p.TransformCoord({0.0f, 0.0f, -1000.0f}).z, 1.0f, 1e-6f);

    frustum.SetOrthographic(10.0f, 400.0f);
    const Common::Matrix4 o = frustum.ComputeProjection();
    EXPECT_FLOAT_EQ(o(0, 0), 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(o(1, 1), 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(o(2, 2), 1.0f / (10.0f - 400.0f));
    EXPECT_FLOAT_EQ(o(2, 3), 10.0f / (10.0f - 400.0f));
    EXPECT_EQ(o(3, 2), 0.0f);
    EXPECT_EQ(o(3, 3), 1.0f);
}

TEST(FrustumTest, APointJustOutsideASideIsOutsideThatPlaneOnly)
{
    struct Case
    {
        const char* name;
        bool orthographic;
        Common::Vector3 direction;
        Common::Vector3 up;
    };
    const Case cases[] = {
        {"perspective along -z", false, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
        {"orthographic along -z", true, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
        {"perspective turned along +x", false, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"orthographic turned down and aside", true, {1.0f, 2.0f, -2.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.SetPosition(At(100.0f, -50.0f, 20.0f));
        camera.SetPerspective(2.0f, 60.0f, 10.0f, 1000.0f);
        if (c.orthographic)
            camera.SetOrthographic(10.0f, 300.0f);
        camera.SetOrientation(c.direction, c.up, true);
        const FrustumPlanes planes = PlanesOf(camera);
        EXPECT_EQ(planes.reference, camera.GetPosition());
        const Frustum& f = camera.GetFrustum();
        const Common::Vector3 x = camera.GetView().Row3(0);
        const Common::Vector3 y = camera.GetView().Row3(1);
        const Common::Vector3 forward = camera.GetView().Row3(2).Scale(-1.0f);
        // At depth d (camera-relative) the sides run at these offsets.
        const float d = 200.0f;
        const float right = f.m_orthographic ? f.m_right : f.m_right * d / f.m_near;
        const float top = f.m_orthographic ? f.m_top : f.m_top * d / f.m_near;
        const auto point = [&](float along, float side, float high)
        { return forward.Scale(along).Plus(x.Scale(side)).Plus(y.Scale(high)); };
        EXPECT_EQ(OutsideMask(planes, point(d, 0.0f, 0.0f)), 0u);
        EXPECT_EQ(OutsideMask(planes, point(f.m_near - 1.0f, 0.0f, 0.0f)), 1u << 0);
        EXPECT_EQ(OutsideMask(planes, point(f.m_far + 1.0f, 0.0f, 0.0f)), 1u << 1);
        EXPECT_EQ(OutsideMask(planes, point(d, right + 1.0f, 0.0f)), 1u << 2);
        EXPECT_EQ(OutsideMask(planes, point(d, -right - 1.0f, 0.0f)), 1u << 3);
        EXPECT_EQ(OutsideMask(planes, point(d, 0.0f, -top - 1.0f)), 1u << 4);
        EXPECT_EQ(OutsideMask(planes, point(d, 0.0f, top + 1.0f)), 1u << 5);
        EXPECT_EQ(OutsideMask(planes, point(d, right - 1.0f, top - 1.0f)), 0u);
        // Each plane's blocks: (n, 0), (n, d), and -d four times.
        for (const FrustumPlanes::Plane& plane : planes.planes)
        {
            EXPECT_EQ(plane.normal[3], 0.0f);
            EXPECT_EQ(plane.normal[0], plane.plane[0]);
            EXPECT_EQ(plane.distance[0], -plane.plane[3]);
            EXPECT_EQ(plane.distance[3], -plane.plane[3]);
            const float length =
                std::sqrt(plane.normal[0] * plane.normal[0] + plane.normal[1] * plane.normal[1] +
                          plane.normal[2] * plane.normal[2]);
            EXPECT_NEAR(length, 1.0f, 2e-3f);
        }
    }
}

TEST(FrustumTest, TheRecordIsSixPlanesOfThreeBlocksOn16Bytes)
{
    static_assert(alignof(FrustumPlanes) == 16);
    static_assert(sizeof(FrustumPlanes::Plane) == 48);
    static_assert(offsetof(FrustumPlanes, reference) == 6 * 48);
    // Even on the heap.
    auto planes = std::make_unique<FrustumPlanes>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(planes.get()) % 16, 0u);
}

TEST(FrustumTest, BoxesAgainstOnePlaneAndAgainstTheMaskedPlanes)
{
    // Looking along -z from the origin: 90 degrees, near 10, far 1000.
    Camera camera;
    camera.SetPerspective(1.0f, 90.0f, 10.0f, 1000.0f);
    const FrustumPlanes planes = PlanesOf(camera);
    EXPECT_EQ(Frustum::TestBox(planes, 0, {0.0f, 0.0f, -100.0f}, 5.0f), Frustum::BOX_INSIDE);
    EXPECT_EQ(Frustum::TestBox(planes, 0, {0.0f, 0.0f, -12.0f}, 5.0f), Frustum::BOX_INTERSECTING);
    EXPECT_EQ(Frustum::TestBox(planes, 0, {0.0f, 0.0f, 0.0f}, 5.0f), Frustum::BOX_OUTSIDE);
    EXPECT_EQ(Frustum::TestBox(planes, 1, {0.0f, 0.0f, -1100.0f}, 5.0f), Frustum::BOX_OUTSIDE);

    uint32_t outgoing = 99;
    uint32_t remembered = 0;
    EXPECT_EQ(
        Frustum::TestBox(planes, {0.0f, 0.0f, -100.0f}, 5.0f, Frustum::kAllPlanes, outgoing, remembered),
        Frustum::BOX_INSIDE);
    EXPECT_EQ(outgoing, 0u);
    // Straddling near only: the child needs the near plane alone.
    EXPECT_EQ(Frustum::TestBox(planes, {0.0f, 0.0f, -12.0f}, 5.0f, Frustum::kAllPlanes, outgoing, remembered),
              Frustum::BOX_INTERSECTING);
    EXPECT_EQ(outgoing, 1u);
    // A box inside near and far but across the right side: the children test planes 2-5 only,
    // so one of them wholly in front of the near plane is not rejected by it.
    EXPECT_EQ(
        Frustum::TestBox(planes, {100.0f, 0.0f, -100.0f}, 10.0f, Frustum::kAllPlanes, outgoing, remembered),
        Frustum::BOX_INTERSECTING);
    EXPECT_EQ(outgoing, 1u << 2);
    EXPECT_EQ(Frustum::TestBox(planes, {0.0f, 0.0f, -5.0f}, 1.0f, 60u, outgoing, remembered),
              Frustum::BOX_INSIDE);
    EXPECT_EQ(remembered, 0u);

    // Left of the view: rejected by plane 3, which is remembered and tested first next time:
    // now also past the far plane, it stays the plane remembered.
    EXPECT_EQ(
        Frustum::TestBox(planes, {-500.0f, 0.0f, -100.0f}, 10.0f, Frustum::kAllPlanes, outgoing, remembered),
        Frustum::BOX_OUTSIDE);
    EXPECT_EQ(remembered, 3u);
    EXPECT_EQ(Frustum::TestBox(planes, {-5000.0f, 0.0f, -2000.0f}, 10.0f, Frustum::kAllPlanes, outgoing,
                               remembered),
              Frustum::BOX_OUTSIDE);
    EXPECT_EQ(remembered, 3u);
    // Without plane 3 in the mask, the far plane rejects it first.
    EXPECT_EQ(Frustum::TestBox(planes, {-5000.0f, 0.0f, -2000.0f}, 10.0f, Frustum::kAllPlanes & ~8u, outgoing,
                               remembered),
              Frustum::BOX_OUTSIDE);
    EXPECT_EQ(remembered, 1u);
}

TEST(FrustumTest, SpheresAreOutsideOnlyPastTheirRadius)
{
    // 8 world units are a whole number of fixed-point units: the sphere sits exactly.
    Camera camera;
    camera.SetPosition(At(1000.0f, 0.0f, 8.0f));
    camera.SetPerspective(1.0f, 90.0f, 16.0f, 1000.0f);
    const FrustumPlanes planes = PlanesOf(camera);
    const Common::Quaternion none = Common::Quaternion::Identity();
    // Centred 8 in front of the camera, 8 short of the near plane, radius 8: touching it from
    // inside, visible.
    EXPECT_TRUE(Frustum::IntersectsSphere(planes, planes.reference, At(1000.0f, 0.0f, 0.0f), none, {}, 8.0f));
    EXPECT_FALSE(
        Frustum::IntersectsSphere(planes, planes.reference, At(1000.0f, 0.0f, 0.0f), none, {}, 7.99f));
    EXPECT_TRUE(
        Frustum::IntersectsSphere(planes, planes.reference, At(1000.0f, 0.0f, -500.0f), none, {}, 1.0f));
    // The local centre turns with the link: (0, 0, 600) turned half round x lands in front.
    const Common::Quaternion halfTurn(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(Frustum::IntersectsSphere(planes, planes.reference, At(1000.0f, 0.0f, 0.0f), none,
                                           {0.0f, 0.0f, 600.0f}, 1.0f));
    EXPECT_TRUE(Frustum::IntersectsSphere(planes, planes.reference, At(1000.0f, 0.0f, 0.0f), halfTurn,
                                          {0.0f, 0.0f, 600.0f}, 1.0f));
    const Common::Vector3 relative = Frustum::Relative(At(1003.0f, -2.0f, 0.5f), planes.reference);
    EXPECT_NEAR(relative.x, 3.0f, 1e-5f);
    EXPECT_NEAR(relative.y, -2.0f, 1e-5f);
    EXPECT_NEAR(relative.z, -7.5f, 1e-5f);
}
