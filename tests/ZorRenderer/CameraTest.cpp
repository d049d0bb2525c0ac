// The camera: its defaults and projection, clip planes and the orthographic rule, looking at a
// target, pick rays through the screen, copies, and its position visitor placing it and
// projecting world points back onto the viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Support/AssertCapture.h"
#include "ZorRenderer/BufferCommandArray.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/CameraPositionVisitor.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/SharedCameraMod.h"

using namespace ZorRenderer;

namespace
{
// Camera, link and target positions are fixed-point vectors; this lets the tests write them as
// plain floats.
Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

// Compares component by component with an absolute tolerance. The default suits unit vectors;
// callers pass a wider one where fixed-point rounding adds up.
void ExpectNear(const Common::Vector3& a, const Common::Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

// The projection is worked out from the default values. With 45 degrees, p(1, 1) is 1 / tan(22.5°)
// = 2.4142136, and dividing by the aspect of 1.3333334 gives p(0, 0) = 1.8106601. The view looks
// along -z and depth runs from 0 at the near plane to 1 at the far plane.
TEST(CameraTest, ANewCameraHasTheDefaultPerspective)
{
    // The class id can be had without an instance and must agree with the virtual-style query on
    // an object below.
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
    // Puts -z into w, so points in front of the camera get a positive w for the perspective
    // divide.
    EXPECT_EQ(p(3, 2), -1.0f);
    // A matrix times its inverse has ones on the diagonal. The tolerance is loose because a far
    // plane 2000 times the near one costs float precision.
    const Common::Matrix4 product = p.Multiply(camera.GetInverseProjection());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(product(i, i), 1.0f, 1e-3f);
    EXPECT_EQ(camera.GetCascadeIndex(), 0);
}

// The camera moves from perspective to orthographic and back. The orthographic call is ignored
// when its extent is almost the current far distance, and the perspective's aspect and field of
// view survive the detour.
TEST(CameraTest, ClipPlanesAndTheOrthographicRule)
{
    Camera camera;
    camera.SetClipPlanes(10.0f, 500.0f, false, true);
    EXPECT_EQ(camera.GetNear(), 10.0f);
    EXPECT_EQ(camera.GetFar(), 500.0f);
    // Clip planes change only the depth terms, so the vertical scale is still that of 45 degrees.
    EXPECT_FLOAT_EQ(camera.GetProjection()(1, 1), 2.4142136f);
    EXPECT_FLOAT_EQ(camera.GetProjection()(2, 2), 500.0f / (10.0f - 500.0f));
    // An extent within 0.001 of the far distance changes nothing.
    const Common::Matrix4 before = camera.GetProjection();
    camera.SetOrthographic(1.0f, 500.0005f);
    EXPECT_EQ(camera.GetFrustum().m_orthographic, 0);
    EXPECT_EQ(camera.GetProjection(), before);
    // 200 is far enough from the current far distance of 500, so this call takes effect.
    camera.SetOrthographic(1.0f, 200.0f);
    EXPECT_EQ(camera.GetFrustum().m_orthographic, 1);
    // The 200 serves as half the width and also as the far distance: the width is 400 here, and
    // the depth term below is near / (near - far) = 1 / (1 - 200).
    EXPECT_FLOAT_EQ(camera.GetProjection()(0, 0), 2.0f / 400.0f);
    EXPECT_FLOAT_EQ(camera.GetProjection()(2, 3), 1.0f / (1.0f - 200.0f));
    // w stays 1 in an orthographic projection, so there is no perspective divide.
    EXPECT_EQ(camera.GetProjection()(3, 3), 1.0f);
    // Rebuilding takes the stored aspect and field of view again.
    camera.SetClipPlanes(10.0f, 500.0f, false, true);
    EXPECT_EQ(camera.GetFrustum().m_orthographic, 0);
    EXPECT_FLOAT_EQ(camera.GetProjection()(0, 0), 1.8106601f);
}

// The first three view rows are the camera's right, up and back axes in world space. Pick rays are
// built from the same axes, so both are checked with one orientation whose axes line up with the
// world's.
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
    // Screen coordinates run from 0 to 1, so (0.5, 0.5) is the centre and the ray goes straight
    // ahead from the camera's position.
    camera.GetPickRay(0.5f, 0.5f, origin, direction);
    EXPECT_EQ(origin, camera.GetPosition());
    ExpectNear(direction, {0.0f, 1.0f, 0.0f});
    // The top right corner of the screen: along the frustum's corner edge.
    camera.GetPickRay(1.0f, 0.0f, origin, direction);
    // The inverse of a projection scale is the frustum's half extent at distance 1: about 0.552 to
    // the side and 0.414 upwards. With the camera facing +y these become the x and z of the
    // corner, with 1 as y.
    const float right = 1.0f / camera.GetProjection()(0, 0);
    const float top = 1.0f / camera.GetProjection()(1, 1);
    Common::Vector3 corner{right, 1.0f, top};
    // The ray's direction has unit length, so the expected corner must be normalized before the
    // two are compared.
    corner.Normalize();
    ExpectNear(direction, corner);
    EXPECT_NEAR(direction.Length(), 1.0f, 1e-6f);
}

// A copy takes over the position, matrices and frustum but starts with a count of 0, since nobody
// holds the new object yet. The source's count is left as it was.
TEST(CameraTest, ACopyKeepsTheViewButNotTheCount)
{
    auto* camera = new Camera();
    camera->AddRef();
    camera->SetPosition(At(1.0f, 2.0f, 3.0f));
    // Values other than the defaults, so a copy that merely started as a new camera would fail the
    // checks.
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
    // Gives back the count taken above; the camera came from new and is let go through its count,
    // not through delete.
    camera->Release();
}

// One visitor type drives the camera in two ways. Without m_useMatrices the view is built from
// position, target and up; with it the view and projection are copied as given. In both cases the
// position and target are stored, and a nonzero field of view override is applied last.
TEST(CameraTest, APositionVisitorPlacesTheCameraByLookOrByMatrices)
{
    Camera camera;
    CameraPositionVisitor look;
    look.m_position = At(10.0f, 0.0f, 0.0f);
    look.m_target = At(10.0f, 50.0f, 0.0f);
    look.m_up = {0.0f, 0.0f, 1.0f};
    look.m_variant = 1;
    // Remembered so the check below can tell that accepting a visitor raises the count; by how
    // much is left open.
    const uint32_t changes = camera.GetChangeCount();
    EXPECT_TRUE(camera.Accept(look));
    EXPECT_EQ(camera.GetPosition(), At(10.0f, 0.0f, 0.0f));
    ExpectNear(camera.GetView().Row3(2), {0.0f, -1.0f, 0.0f});
    EXPECT_EQ(camera.GetTarget(), look.m_target);
    // An override of 0 keeps 45 degrees.
    EXPECT_EQ(camera.GetFieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(camera.GetProjection()(1, 1), 2.4142136f);
    EXPECT_GT(camera.GetChangeCount(), changes);

    CameraPositionVisitor matrices;
    matrices.m_position = At(1.0f, 2.0f, 3.0f);
    matrices.m_target = At(4.0f, 5.0f, 6.0f);
    // With matrices given, the up vector is not needed to build a view; its components end up as
    // the camera's eye offset, which is why it need not have unit length.
    matrices.m_up = {0.5f, -1.5f, 2.0f};
    matrices.m_useMatrices = 1;
    // This view looks from (0, 0, 10), which does not fit m_position. A view rebuilt from position
    // and target would differ, so equality below proves that the matrix was copied.
    matrices.m_view = Common::Matrix4::LookAt({0.0f, 0.0f, 10.0f}, {}, {0.0f, 1.0f, 0.0f});
    Frustum orthographic;
    // An orthographic projection is supplied on purpose, to show that the override further down
    // replaces it with a perspective one.
    orthographic.SetOrthographic(1.0f, 100.0f);
    matrices.m_projection = orthographic.ComputeProjection();
    matrices.m_cascadeIndex = 2;
    matrices.m_fovOverride = 30.0f;
    EXPECT_TRUE(camera.Accept(matrices));
    EXPECT_EQ(camera.GetView(), matrices.m_view);
    EXPECT_EQ(camera.GetCascadeIndex(), 2);
    EXPECT_EQ(camera.GetTarget(), matrices.m_target);
    // The up vector in fixed point: x 671088.625 + 0.5, truncated.
    EXPECT_EQ(camera.GetEyeOffset(), Common::FixedVector3(335544, -1006632, 1342177));
    // The override rebuilt the perspective over the copied projection.
    EXPECT_EQ(camera.GetFieldOfView(), 30.0f);
    EXPECT_EQ(camera.GetFrustum().m_orthographic, 0);
    // Half of the 30 degree override is 15 degrees, so the vertical scale is 1 / tan(15°), about
    // 3.73.
    EXPECT_FLOAT_EQ(camera.GetProjection()(1, 1), 1.0f / std::tan(15.0f * 3.14159265f / 180.0f));
}

// GetPickRay turns a screen point into a ray and ProjectToViewport turns a world point back into a
// screen point, so following a ray and projecting must return to the start. The oblique
// orientation and off-origin position make a mixed-up axis or sign show.
TEST(CameraTest, PointsAlongPickRaysProjectBackOntoTheirScreenPoints)
{
    Camera camera;
    camera.SetPosition(At(500.0f, -200.0f, 80.0f));
    camera.SetPerspective(1.5f, 60.0f, 10.0f, 5000.0f);
    camera.SetOrientation({1.0f, 2.0f, -0.5f}, {0.0f, 0.0f, 1.0f}, true);
    CameraPositionVisitor visitor;
    // The visitor projects with its own position and view, so both are copied from the camera;
    // only the frustum is passed in.
    visitor.m_position = camera.GetPosition();
    visitor.m_view = camera.GetView();
    // (0.25, 0.75) lies in the lower left triangle, (0.75, 0.25) in the upper right one.
    for (const auto& [sx, sy] : {std::pair{0.25f, 0.75f}, std::pair{0.75f, 0.25f}, std::pair{0.1f, 0.9f}})
    {
        Common::FixedVector3 origin;
        Common::Vector3 direction;
        camera.GetPickRay(sx, sy, origin, direction);
        // 300 units along the ray lies between the near plane at 10 and the far plane at 5000. The
        // sum is made in fixed point, which is one reason for the tolerance of 1e-3.
        const Common::FixedVector3 point =
            origin.Add(Common::FixedVector3::FromVector3(direction.Scale(300.0f)));
        // Starts outside the 0 to 1 range, so outputs left unwritten would fail the comparison.
        float x = -1.0f, y = -1.0f;
        visitor.ProjectToViewport(camera.GetFrustum(), point, x, y);
        EXPECT_NEAR(x, sx, 1e-3f) << sx << " " << sy;
        EXPECT_NEAR(y, sy, 1e-3f) << sx << " " << sy;
    }
    // Behind the camera: off both triangles.
    float x = -1.0f, y = -1.0f;
    // From the camera this point is offset by (-500, -1300, 0), which is against the view
    // direction (1, 2, -0.5). Both outputs are set to exactly 0 and do not keep their starting -1.
    visitor.ProjectToViewport(camera.GetFrustum(), At(0.0f, -1500.0f, 80.0f), x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

namespace
{
// Owns the memory of one layout for the length of a test. The layout is constructed inside the
// block, so freeing the block is the whole cleanup and the layout pointer must not outlive this
// object.
struct LayoutOf
{
    explicit LayoutOf(std::vector<InputElementDesc> elements)
        : block(std::aligned_alloc(16, InputLayout::GetAllocationSize(uint32_t(elements.size())))),
          layout(InputLayout::Construct(block, elements.data(), uint32_t(elements.size()),
                                        InputLayout::kStrideUnknown, nullptr))
    {
    }
    ~LayoutOf() { std::free(block); }
    // A copy would hold the same block and free it a second time.
    LayoutOf(const LayoutOf&) = delete;
    LayoutOf& operator=(const LayoutOf&) = delete;
    // Declared before layout because members are initialized in declaration order and the layout
    // is constructed in this block.
    void* block;
    InputLayout* layout;
};
} // namespace

// When a layout places PROJECTION directly behind VIEW, both matrices can be written by one
// command. BindViewProjection reports whether that was possible, and Apply falls back to separate
// commands when it was not.
TEST(CameraTest, ViewAndProjectionBindAsOneSpanOnlyWhenBackToBack)
{
    Camera camera;
    // Turns the view away from the identity, so the byte comparison below cannot pass by accident.
    camera.SetOrientation({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    std::vector<InputElementDesc> declared;
    // Lists the constants the camera can supply. A layout may use just some of them, in another
    // order, as the layouts below do.
    camera.DeclareConstants(declared);
    ASSERT_EQ(declared.size(), 4u);
    EXPECT_STREQ(declared[0].name, "CAMPOS");
    EXPECT_EQ(declared[0].format, 10115);
    EXPECT_STREQ(declared[1].name, "VIEW");
    EXPECT_EQ(declared[1].format, 20002);
    EXPECT_STREQ(declared[2].name, "PROJECTION");
    EXPECT_EQ(declared[2].format, 20002);
    EXPECT_STREQ(declared[3].name, "CSMINDEX");
    EXPECT_EQ(declared[3].format, 114);

    // Gives the destination offset and size of each command the camera holds for a layout, or an
    // empty list when it holds none.
    const auto commandsOf = [&](InputLayout* layout)
    {
        const auto* commands = static_cast<const BufferCommandArrayT<Camera>*>(camera.FindCommands(layout));
        std::vector<std::pair<uint32_t, uint32_t>> offsetsAndSizes;
        if (commands)
            for (uint32_t i = 0; i < commands->GetCount(); ++i)
                offsetsAndSizes.emplace_back(commands->GetList().Data()[i].destinationOffset,
                                             commands->GetList().Data()[i].size);
        return offsetsAndSizes;
    };
    // Back to back: one command of 128 bytes writing the view, then the projection.
    LayoutOf together(
        {InputElementDesc::Make("VIEW", 20002, 1), InputElementDesc::Make("PROJECTION", 20002, 1)});
    EXPECT_TRUE(camera.BindViewProjection(together.layout));
    EXPECT_EQ(commandsOf(together.layout), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 128}}));
    std::vector<unsigned char> bytes(128);
    PropertyApplyContext context;
    // The view and projection come from the camera itself, so an empty context is enough here.
    camera.FindCommands(together.layout)->Execute(&camera, bytes.data(), context);
    EXPECT_EQ(std::memcmp(bytes.data(), camera.GetView().m, 64), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 64, camera.GetProjection().m, 64), 0);

    // Apart: no combined command and false, so the modifier binds two 64-byte ones.
    Camera other;
    // The 4-byte CSMINDEX sits between the matrices, so the projection starts at byte 68 and not
    // at 64 where the view ends.
    LayoutOf apart({InputElementDesc::Make("VIEW", 20002, 1), InputElementDesc::Make("CSMINDEX", 114, 1),
                    InputElementDesc::Make("PROJECTION", 20002, 1)});
    EXPECT_FALSE(other.BindViewProjection(apart.layout));
    PropertyBufferBlock block;
    block.layout = apart.layout;
    // The return value is false although the commands are there afterwards, so it must not be read
    // as a failure to bind.
    EXPECT_FALSE(other.Apply(nullptr, &block, nullptr, nullptr));
    const auto* commands = static_cast<const BufferCommandArrayT<Camera>*>(other.FindCommands(apart.layout));
    ASSERT_NE(commands, nullptr);
    // One command for each element of the layout. CAMPOS is declared by the camera but missing
    // from this layout, so it gets none.
    ASSERT_EQ(commands->GetCount(), 3u);
    EXPECT_EQ(commands->GetList().Data()[0].size, 64u);
    EXPECT_EQ(commands->GetList().Data()[1].size, 64u);
    // The small CSMINDEX command comes last although its element is second in the layout: the
    // commands do not follow the layout's order.
    EXPECT_EQ(commands->GetList().Data()[2].size, 4u);
}

// World matrices are relative to the viewpoint passed in, which keeps their floats small far from
// the world's origin. Unlike the projection, whose offset is in the last column, these hold the
// translation in elements 12 to 14.
TEST(CameraTest, TheWorldOfANodeIsCameraRelativeWithItsTranslationInTheLastRow)
{
    LinkState link;
    link.position = At(3.0f, 4.0f, 5.0f);
    link.scale = 2.0f;
    Node node;
    node.rotation = Common::Quaternion::FromAxisAngle(1.5707964f, {0.0f, 0.0f, 1.0f});
    const Common::Matrix4 world = Camera::World(&link, &node, At(1.0f, 1.0f, 1.0f));
    // A quarter turn about z takes x to y and y to -x, each scaled by the link's 2. The
    // translation is (3, 4, 5) - (1, 1, 1) = (2, 3, 4).
    const float expected[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 2, 3, 4, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(world.m[i], expected[i], 1e-5f) << i;
    // A node without the scaled bit keeps scale 1; its position turns with the link.
    node.flags = Node::kVisible;
    node.position = {1.0f, 0.0f, 0.0f};
    // The link now turns by 90 degrees as well, so together with the node's own rotation the
    // matrix shows a half turn: -1 at (0, 0) and 0 at (1, 0).
    link.rotation = node.rotation;
    EXPECT_NEAR(Camera::World(&link, &node, At(1.0f, 1.0f, 1.0f))(1, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(Camera::World(&link, &node, At(1.0f, 1.0f, 1.0f))(0, 0), -1.0f, 1e-5f);
    // The link's turn takes the node's (1, 0, 0) to (0, 1, 0). Added to the link's relative
    // position (2, 3, 4) this gives (2, 4, 4).
    const Common::Vector3 position = Camera::WorldPosition(&link, &node, At(1.0f, 1.0f, 1.0f));
    ExpectNear(position, {2.0f, 4.0f, 4.0f}, 1e-4f);
    // A missing link gives the identity, and on the next line a missing node gives a zero
    // position, so callers need no check of their own before asking.
    EXPECT_EQ(Camera::World(nullptr, &node, {}), Common::Matrix4::Identity());
    EXPECT_EQ(Camera::WorldPosition(&link, nullptr, {}), Common::Vector3());
}

// GetOffscreenPoint walks from the reference towards the target and marks where that way leaves
// the view, a little inside the border. The reference lies 1000 units straight ahead, in the
// middle of the screen, so the marker slides towards the side on which the target lies.
TEST(CameraTest, OffscreenTargetsAreMarkedWhereTheWayToTheReferenceCrossesTheBorder)
{
    // Looking along +y with +z up: the camera's right is +x.
    Camera camera;
    camera.SetPosition(At(100.0f, 200.0f, 50.0f));
    camera.SetPerspective(1.5f, 60.0f, 10.0f, 5000.0f);
    camera.SetOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    const Common::FixedVector3 reference = At(100.0f, 1200.0f, 50.0f);
    // For the target on the right, half the view's width at 1000 ahead is 1000 * tan(30°) * 1.5,
    // about 866. Ten units inside that is 856, so u is 0.5 + 0.5 * 856 / 866, about 0.994, which
    // the tolerance of 0.01 accepts as 1.
    struct Case
    {
        const char* what;
        Common::Vector3 offset; // from the camera
        // A u and v of -1 mean that the target is in view and needs no marker; otherwise both lie
        // from 0 to 1 with v growing downwards.
        float u;
        float v;
        float tolerance;
    };
    // A marker 10 units inside the border at 1000 ahead is within 0.01 of the screen's edge.
    const Case cases[] = {
        {"in view", {50.0f, 800.0f, -20.0f}, -1.0f, -1.0f, 0.0f},
        {"right", {3000.0f, 1000.0f, 0.0f}, 1.0f, 0.5f, 0.01f},
        {"left", {-3000.0f, 1000.0f, 0.0f}, 0.0f, 0.5f, 0.01f},
        {"above", {0.0f, 1000.0f, 3000.0f}, 0.5f, 0.0f, 0.01f},
        {"below", {0.0f, 1000.0f, -3000.0f}, 0.5f, 1.0f, 0.01f},
        // Behind the camera, not on screen though the way back to the camera, carried on,
        // would pass the near rectangle. The border is crossed 224 ahead: 10 units in is 0.973.
        {"behind and right", {500.0f, -1000.0f, 0.0f}, 0.973f, 0.5f, 0.002f},
    };
    for (const Case& c : cases)
    {
        // 7 is not a possible result, so an output left unwritten is noticed.
        float u = 7.0f, v = 7.0f;
        camera.GetOffscreenPoint(reference, At(100.0f + c.offset.x, 200.0f + c.offset.y, 50.0f + c.offset.z),
                                 u, v);
        EXPECT_NEAR(u, c.u, c.tolerance) << c.what;
        EXPECT_NEAR(v, c.v, c.tolerance) << c.what;
    }
}

// Commands are built once for a layout by Apply, and the link and node are read from the context
// when they run. The same commands can therefore serve one drawn node after another.
TEST(CameraTest, WorldConstantsReachTheBufferThroughTheCommands)
{
    Camera camera;
    camera.SetPosition(At(1.0f, 1.0f, 1.0f));
    std::vector<InputElementDesc> objects;
    Camera::DeclareObjectConstants(objects);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_STREQ(objects[0].name, "WORLD");
    EXPECT_EQ(objects[0].format, 20002);
    EXPECT_STREQ(objects[1].name, "WORLDPOS");
    EXPECT_EQ(objects[1].format, 10115);

    LayoutOf layout(objects);
    PropertyBufferBlock block;
    block.layout = layout.layout;
    // Has to come before FindCommands, which is used below without a null check; the commands are
    // looked up by the layout.
    EXPECT_FALSE(camera.Apply(nullptr, &block, nullptr, nullptr));
    LinkState link;
    link.position = At(3.0f, 4.0f, 5.0f);
    link.scale = 2.0f;
    Node node;
    node.rotation = Common::Quaternion::FromAxisAngle(1.5707964f, {0.0f, 0.0f, 1.0f});
    PropertyApplyContext context;
    context.link = &link;
    context.node = &node;
    // 19 floats are the 16 of WORLD and the 3 of WORLDPOS behind it. The fill of -9 appears in no
    // expected value, so a float that is not written shows up.
    std::vector<float> bytes(19, -9.0f);
    ASSERT_TRUE(camera.FindCommands(layout.layout)
                    ->Execute(&camera, reinterpret_cast<unsigned char*>(bytes.data()), context));
    // The same matrix as Camera::World gives for this link and node, followed by the relative
    // position (2, 3, 4) once more.
    const float expected[19] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 2, 3, 4, 1, 2, 3, 4};
    for (int i = 0; i < 19; ++i)
        EXPECT_NEAR(bytes[size_t(i)], expected[i], 1e-5f) << i;
    // Without a node drawn: the identity and the origin.
    context.link = nullptr;
    camera.FindCommands(layout.layout)
        ->Execute(&camera, reinterpret_cast<unsigned char*>(bytes.data()), context);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[size_t(i)], Common::Matrix4::Identity().m[i]) << i;
    for (int i = 16; i < 19; ++i)
        EXPECT_EQ(bytes[size_t(i)], 0.0f) << i;
}

// The shared modifier holds the commands but no view of its own: the values come from the camera
// in the context at the time they run. One set of commands can so follow whichever camera is
// drawing.
TEST(CameraTest, TheSharedCameraFeedsTheConstantsOfTheCameraThatDraws)
{
    SharedCameraMod shared;
    std::vector<InputElementDesc> declared;
    shared.DeclareConstants(declared);
    std::vector<std::string> names;
    for (const InputElementDesc& element : declared)
        names.emplace_back(element.name);
    // The camera's own four constants come first, then the two for the drawn object.
    EXPECT_EQ(names,
              (std::vector<std::string>{"CAMPOS", "VIEW", "PROJECTION", "CSMINDEX", "WORLD", "WORLDPOS"}));

    Camera camera;
    camera.SetPosition(At(10.0f, 0.0f, 0.0f));
    camera.SetOrientation({1.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    LayoutOf layout(declared);
    PropertyBufferBlock block;
    block.layout = layout.layout;
    // Binds the commands to the shared modifier, so they are looked up on it below and run with it
    // as their owner, not with the camera.
    EXPECT_FALSE(shared.Apply(nullptr, &block, nullptr, nullptr));
    LinkState link;
    link.position = At(13.0f, 4.0f, 5.0f);
    Node node;
    PropertyApplyContext context;
    // The source of the values written below; the matrices are compared with those of this camera.
    context.camera = &camera;
    context.link = &link;
    context.node = &node;
    const uint32_t size = layout.layout->GetSize();
    std::vector<unsigned char> bytes(size, 0xAB);
    shared.FindCommands(layout.layout)->Execute(&shared, bytes.data(), context);
    // Looks the place of a constant up by name, so the checks do not depend on how the layout
    // orders or packs its elements.
    const auto at = [&](const char* name)
    {
        uint32_t offset = 0, bytesOf = 0;
        layout.layout->GetOffsetAndSize(name, false, offset, bytesOf);
        return bytes.data() + offset;
    };
    float position[3];
    std::memcpy(position, at("CAMPOS"), 12);
    EXPECT_EQ(position[0], 10.0f);
    EXPECT_EQ(std::memcmp(at("VIEW"), camera.GetView().m, 64), 0);
    EXPECT_EQ(std::memcmp(at("PROJECTION"), camera.GetProjection().m, 64), 0);
    std::memcpy(position, at("WORLDPOS"), 12);
    // Relative to the drawing camera: 13 - 10 = 3 in x and 4 - 0 = 4 in y.
    EXPECT_NEAR(position[0], 3.0f, 1e-5f);
    EXPECT_NEAR(position[1], 4.0f, 1e-5f);

    // No camera: the view and projection report it, and nothing is written.
    std::vector<unsigned char> untouched(size, 0xAB);
    // An empty context has no camera. That differs from a missing link, where the identity and the
    // origin are still written.
    PropertyApplyContext none;
    Common::CAssertCapture asserts;
    shared.FindCommands(layout.layout)->Execute(&shared, untouched.data(), none);
    EXPECT_TRUE(asserts.Contains("Camera is null. Check whether Renderer::m_pCamera is correctly set."));
    // Not one byte of the buffer changed, so the object constants were skipped too and not only
    // the view and projection.
    EXPECT_EQ(untouched, std::vector<unsigned char>(size, 0xAB));
}
