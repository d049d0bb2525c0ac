// The game camera: its projection, turning a position visitor towards a target with +Z up,
// placing the engine camera, and pick rays and screen points that map back onto each other.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "Src/Gfx/Camera.h"

using namespace Gnar::Gfx;

namespace
{
Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}
} // namespace

TEST(GameCameraTest, AGameCameraSeesFortyFiveDegreesFromTenToFiftyThousand)
{
    CCamera camera;
    const ZorRenderer::Camera& engine = *camera.GetCamera();
    EXPECT_EQ(engine.GetFieldOfView(), 45.0f);
    EXPECT_EQ(engine.GetNear(), 10.0f);
    EXPECT_EQ(engine.GetFar(), 50000.0f);
    EXPECT_NEAR(engine.GetProjection()(1, 1), 1.0f / std::tan(3.14159265f / 8.0f), 1e-5f);
    EXPECT_NEAR(engine.GetProjection()(2, 2), 50000.0f / (10.0f - 50000.0f), 1e-5f);
}

TEST(GameCameraTest, LookingAtATargetTurnsTheVisitorWithZUp)
{
    struct Case
    {
        Common::Vector3 eye;
        Common::Vector3 target;
        Common::Vector3 rows[3];
    };
    const Case cases[] = {
        // Along +y: right is +x, up is +z, back is -y.
        {{0, 0, 0}, {0, 100, 0}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        // Along +x from afar.
        {{-500, 20, 7}, {500, 20, 7}, {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        ZorRenderer::CameraPositionVisitor visitor;
        visitor.m_position = At(c.eye.x, c.eye.y, c.eye.z);
        SetCameraLookAt(At(c.target.x, c.target.y, c.target.z), visitor);
        EXPECT_EQ(visitor.m_target, At(c.target.x, c.target.y, c.target.z));
        EXPECT_EQ(visitor.m_up, Common::Vector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(visitor.m_variant, 1);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(visitor.m_view(row, column), c.rows[row][column], 1e-6f) << row << column;
            EXPECT_EQ(visitor.m_view(row, 3), 0.0f);
        }
        EXPECT_EQ(visitor.m_view(3, 3), 1.0f);
    }
}

TEST(GameCameraTest, PickRaysAndScreenPointsMapBackOntoEachOther)
{
    // Without a renderer the screen is one pixel: coordinates are the viewport's fractions.
    CCamera camera;
    camera.Place(At(100.0f, 200.0f, 300.0f), At(150.0f, 900.0f, 0.0f));
    EXPECT_EQ(camera.GetCamera()->GetPosition(), At(100.0f, 200.0f, 300.0f));
    EXPECT_EQ(camera.GetCamera()->GetTarget(), At(150.0f, 900.0f, 0.0f));
    for (const auto& [sx, sy] : {std::pair{0.25f, 0.75f}, std::pair{0.75f, 0.25f}, std::pair{0.5f, 0.5f}})
    {
        const Common::Ray ray = camera.GetPickRay(sx, sy);
        EXPECT_NEAR(ray.origin.x, 100.0f, 1e-3f);
        EXPECT_NEAR(ray.origin.z, 300.0f, 1e-3f);
        const Common::Vector3 point = ray.origin.Plus(ray.direction.Scale(400.0f));
        float x = -1.0f, y = -1.0f;
        camera.ProjectToScreen(Common::FixedVector3::FromVector3(point), x, y);
        EXPECT_NEAR(x, sx, 1e-3f) << sx << " " << sy;
        EXPECT_NEAR(y, sy, 1e-3f) << sx << " " << sy;
    }
    // The target is the middle of the screen.
    float x = 0.0f, y = 0.0f;
    camera.ProjectToScreen(At(150.0f, 900.0f, 0.0f), x, y);
    EXPECT_NEAR(x, 0.5f, 1e-3f);
    EXPECT_NEAR(y, 0.5f, 1e-3f);
}
