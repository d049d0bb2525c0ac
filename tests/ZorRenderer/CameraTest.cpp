// The camera: its defaults and projection, clip planes and the orthographic rule, looking at a
// target, pick rays through the screen, and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "ZorRenderer/Camera.h"

using namespace ZorRenderer;

namespace
{
Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

void ExpectNear(const Common::Vector3& a, const Common::Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(CameraTest, ANewCameraHasTheDefaultPerspective)
{
    EXPECT_EQ(Camera::StaticClassId(), 0xA098565Fu);
    Camera camera;
    EXPECT_EQ(camera.GetClassId(), 0xA098565Fu);
    EXPECT_EQ(alignof(Camera), 16u);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.3333334f);
    EXPECT_EQ(camera.GetFieldOfView(), 45.0f);
    EXPECT_EQ(camera.GetNear(), 50.0f);
    EXPECT_EQ(camera.GetFar(), 100000.0f);
    EXPECT_EQ(camera.GetView(), Common::Matrix4::Identity());
    const Common::Matrix4& p = camera.GetProjection();
    EXPECT_FLOAT_EQ(p(0, 0), 1.8106601f);
    EXPECT_FLOAT_EQ(p(1, 1), 2.4142136f);
    EXPECT_FLOAT_EQ(p(2, 2), 100000.0f / (50.0f - 100000.0f));
    EXPECT_FLOAT_EQ(p(2, 3), 50.0f * 100000.0f / (50.0f - 100000.0f));
    EXPECT_EQ(p(3, 2), -1.0f);
    const Common::Matrix4 product = p.Multiply(camera.GetInverseProjection());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(product(i, i), 1.0f, 1e-3f);
    EXPECT_EQ(camera.GetCascadeIndex(), 0);
}

TEST(CameraTest, ClipPlanesAndTheOrthographicRule)
{
    Camera camera;
    camera.SetClipPlanes(10.0f, 500.0f, false, true);
    EXPECT_EQ(camera.GetNear(), 10.0f);
    EXPECT_EQ(camera.GetFar(), 500.0f);
    EXPECT_FLOAT_EQ(camera.GetProjection()(1, 1), 2.4142136f);
    EXPECT_FLOAT_EQ(camera.GetProjection()(2, 2), 500.0f / (10.0f - 500.0f));
    // An extent within 0.001 of the far distance changes nothing.
    const Common::Matrix4 before = camera.GetProjection();
    camera.SetOrthographic(1.0f, 500.0005f);
    EXPECT_EQ(camera.GetFrustum().m_orthographic, 0);
    EXPECT_EQ(camera.GetProjection(), before);
    camera.SetOrthographic(1.0f, 200.0f);
    EXPECT_EQ(camera.GetFrustum().m_orthographic, 1);
    EXPECT_FLOAT_EQ(camera.GetProjection()(0, 0), 2.0f / 400.0f);
    EXPECT_FLOAT_EQ(camera.GetProjection()(2, 3), 1.0f / (1.0f - 200.0f));
    EXPECT_EQ(camera.GetProjection()(3, 3), 1.0f);
    // Rebuilding takes the stored aspect and field of view again.
    camera.SetClipPlanes(10.0f, 500.0f, false, true);
    EXPECT_EQ(camera.GetFrustum().m_orthographic, 0);
    EXPECT_FLOAT_EQ(camera.GetProjection()(0, 0), 1.8106601f);
}

TEST(CameraTest, LookingAtATargetAndPickRays)
{
    Camera camera;
    camera.SetPosition(At(100.0f, 0.0f, 50.0f));
    camera.LookAt(At(100.0f, 300.0f, 50.0f), {0.0f, 0.0f, 1.0f}, true);
    EXPECT_EQ(camera.GetTarget(), At(100.0f, 300.0f, 50.0f));
    // Facing +y: the back axis is -y, the side +x, the up +z.
    ExpectNear(camera.GetView().Row3(2), {0.0f, -1.0f, 0.0f});
    ExpectNear(camera.GetView().Row3(0), {1.0f, 0.0f, 0.0f});
    ExpectNear(camera.GetView().Row3(1), {0.0f, 0.0f, 1.0f});
    Common::FixedVector3 origin;
    Common::Vector3 direction;
    camera.GetPickRay(0.5f, 0.5f, origin, direction);
    EXPECT_EQ(origin, camera.GetPosition());
    ExpectNear(direction, {0.0f, 1.0f, 0.0f});
    // The top right corner of the screen: along the frustum's corner edge.
    camera.GetPickRay(1.0f, 0.0f, origin, direction);
    const float right = 1.0f / camera.GetProjection()(0, 0);
    const float top = 1.0f / camera.GetProjection()(1, 1);
    Common::Vector3 corner{right, 1.0f, top};
    corner.Normalize();
    ExpectNear(direction, corner);
    EXPECT_NEAR(direction.Length(), 1.0f, 1e-6f);
}

TEST(CameraTest, ACopyKeepsTheViewButNotTheCount)
{
    auto* camera = new Camera();
    camera->AddRef();
    camera->SetPosition(At(1.0f, 2.0f, 3.0f));
    camera->SetPerspective(2.0f, 60.0f, 5.0f, 50.0f);
    camera->SetOrientation({1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    const Camera copy(*camera);
    EXPECT_EQ(copy.GetPosition(), camera->GetPosition());
    EXPECT_EQ(copy.GetView(), camera->GetView());
    EXPECT_EQ(copy.GetInverseView(), camera->GetInverseView());
    EXPECT_EQ(copy.GetProjection(), camera->GetProjection());
    EXPECT_EQ(copy.GetAspect(), 2.0f);
    EXPECT_EQ(copy.GetFieldOfView(), 60.0f);
    EXPECT_EQ(copy.GetFar(), 50.0f);
    EXPECT_EQ(copy.GetReferenceCount(), 0);
    EXPECT_EQ(camera->GetReferenceCount(), 1);
    camera->Release();
}
