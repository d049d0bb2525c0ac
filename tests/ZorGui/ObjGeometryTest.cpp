// Object geometry on a 1600 x 900 screen: absolute position and size through the parent chain,
// rotations, the transform, clip rectangles with the quarter turns, and the setters' modes.
#include <gtest/gtest.h>

#include "ObjTestSupport.h"

using namespace ZorGui;
using GuiTest::ObjTreeFixture;

namespace
{
class ObjGeometry : public ObjTreeFixture
{
protected:
    void SetUp() override { m_panel = Panel("Panel", &Root(), 100.0f, 50.0f, 200.0f, 100.0f); }

    static void ExpectPixels(BaseObj& object, float x, float y, float width, float height)
    {
        float px = 0.0f, py = 0.0f, pw = 0.0f, ph = 0.0f;
        object.GetAbsPositionPixels(px, py);
        object.GetAbsSizePixels(pw, ph);
        EXPECT_NEAR(px, x, 1e-3f) << object.GetPath();
        EXPECT_NEAR(py, y, 1e-3f) << object.GetPath();
        EXPECT_NEAR(pw, width, 1e-3f) << object.GetPath();
        EXPECT_NEAR(ph, height, 1e-3f) << object.GetPath();
    }

    Node* m_panel = nullptr;
};

TEST_F(ObjGeometry, PositionsAndSizesComeThroughTheParent)
{
    Node* child = Manager().CreateNode("Child", m_panel);
    child->SetPosition(UDim2(0.5f, 10.0f, 0.0f, 0.0f), 0);
    // The default size is the parent's.
    ExpectPixels(*child, 210.0f, 50.0f, 200.0f, 100.0f);
    float fx = 0.0f, fy = 0.0f;
    child->GetAbsPosition(fx, fy);
    EXPECT_NEAR(fx, 210.0f / 1600.0f, 1e-6f);
    EXPECT_NEAR(fy, 50.0f / 900.0f, 1e-6f);

    Node* full = Manager().CreateNode("Full", &Root());
    Node* half = Manager().CreateNode("Half", full);
    half->SetSize(UDim2(0.5f, 0.0f, 0.5f, 0.0f), 0);
    ExpectPixels(*half, 0.0f, 0.0f, 800.0f, 450.0f);
    // Without InheritSize the scale is of the screen, whatever the parent.
    Node* own = Manager().CreateNode("Own", m_panel);
    own->SetSize(UDim2(0.5f, 0.0f, 0.5f, 0.0f), 0);
    own->SetInheritSize(false);
    ExpectPixels(*own, 100.0f, 50.0f, 800.0f, 450.0f);
    // Without InheritPosition the position is of the screen too.
    own->SetInheritPosition(false);
    own->SetPosition(UDim2(0.0f, 7.0f, 0.0f, 9.0f), 0);
    ExpectPixels(*own, 7.0f, 9.0f, 800.0f, 450.0f);
    // A value read right after its setter is current.
    m_panel->MoveBy(UDim2(0.0f, 100.0f, 0.0f, 0.0f), 0);
    ExpectPixels(*child, 310.0f, 50.0f, 200.0f, 100.0f);
}

TEST_F(ObjGeometry, AParentsRotationTurnsItsChildrensOffsets)
{
    m_panel->SetRotation(90);
    Node* right = Manager().CreateNode("Right", m_panel);
    right->SetPosition(UDim2(0.0f, 10.0f, 0.0f, 0.0f), 0);
    Node* down = Manager().CreateNode("Down", m_panel);
    down->SetPosition(UDim2(0.0f, 0.0f, 0.0f, 20.0f), 0);
    ExpectPixels(*right, 100.0f, 40.0f, 200.0f, 100.0f);
    ExpectPixels(*down, 120.0f, 50.0f, 200.0f, 100.0f);
    // A child that keeps its own orientation is still placed by the turned offset.
    right->SetInheritOrientation(false);
    EXPECT_TRUE(right->GetAbsOrientation() == Common::Quaternion::Identity());
    ExpectPixels(*right, 100.0f, 40.0f, 200.0f, 100.0f);
}

TEST_F(ObjGeometry, RotationsStayInWholeDegreesBelow360)
{
    struct Case
    {
        int start;
        bool rotateBy;
        int degrees;
        int expected;
    };
    const Case cases[] = {
        {0, false, -90, 270}, {0, false, 450, 90},  {0, false, 360, 0},    {0, false, -720, 0},
        {10, true, 720, 10},  {10, true, -30, 340}, {340, true, 350, 330}, {90, true, -450, 0},
    };
    for (const Case& c : cases)
    {
        m_panel->SetRotation(c.start);
        if (c.rotateBy)
            m_panel->RotateBy(c.degrees);
        else
            m_panel->SetRotation(c.degrees);
        EXPECT_EQ(m_panel->GetRotation(), c.expected)
            << c.start << (c.rotateBy ? " by " : " to ") << c.degrees;
    }
}

TEST_F(ObjGeometry, ClipRectanglesAreTheOverlapWithTheParents)
{
    Node* half = Panel("Half", m_panel, 150.0f, 0.0f, 100.0f, 50.0f);
    EXPECT_EQ(half->GetClipRect(), Rect(250.0f, 50.0f, 300.0f, 100.0f));
    EXPECT_EQ(half->GetLocalVisibleRect(), Rect(0.0f, 0.0f, 50.0f, 50.0f));
    EXPECT_TRUE(half->HitTest(260.0f, 60.0f));
    EXPECT_FALSE(half->HitTest(310.0f, 60.0f));

    Node* outside = Panel("Outside", m_panel, 400.0f, 0.0f, 50.0f, 50.0f);
    EXPECT_EQ(outside->GetClipRect(), Rect());
    outside->SetClippedByParent(false);
    EXPECT_EQ(outside->GetClipRect(), Rect(500.0f, 50.0f, 550.0f, 100.0f));
    // The grandchild of a clipped child is clipped by it in turn.
    Node* inner = Panel("Inner", half, -20.0f, 40.0f, 200.0f, 200.0f);
    EXPECT_EQ(inner->GetClipRect(), Rect(250.0f, 90.0f, 300.0f, 100.0f));
    EXPECT_EQ(inner->GetLocalVisibleRect(), Rect(20.0f, 0.0f, 70.0f, 10.0f));
}

TEST_F(ObjGeometry, QuarterTurnsMoveTheClipRectangle)
{
    Node* tile = Panel("Tile", &Root(), 100.0f, 200.0f, 40.0f, 20.0f);
    struct Case
    {
        int rotation;
        bool aligned;
        Rect clip;
        Rect visible;
    };
    const Case cases[] = {
        {0, true, Rect(100.0f, 200.0f, 140.0f, 220.0f), Rect(0.0f, 0.0f, 40.0f, 20.0f)},
        {90, true, Rect(100.0f, 160.0f, 120.0f, 200.0f), Rect(0.0f, 0.0f, 20.0f, 40.0f)},
        {180, true, Rect(60.0f, 180.0f, 100.0f, 200.0f), Rect(0.0f, 0.0f, 40.0f, 20.0f)},
        {270, true, Rect(80.0f, 200.0f, 100.0f, 240.0f), Rect(0.0f, 0.0f, 20.0f, 40.0f)},
        // Not axis-aligned: the inherited clip, nothing intersected.
        {45, false, Rect(0.0f, 0.0f, 1600.0f, 900.0f), Rect(0.0f, 0.0f, 40.0f, 20.0f)},
    };
    for (const Case& c : cases)
    {
        tile->SetRotation(c.rotation);
        EXPECT_EQ(tile->IsAxisAligned(), c.aligned) << c.rotation;
        EXPECT_EQ(tile->GetClipRect(), c.clip) << c.rotation;
        EXPECT_EQ(tile->GetLocalVisibleRect(), c.visible) << c.rotation;
    }
}

TEST_F(ObjGeometry, TheTransformTurnsAboutThePixelCentre)
{
    const Common::Matrix4& still = m_panel->GetTransform();
    const Common::Vector4 origin = still.Transform(Common::Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(origin.x, 100.0f, 1e-4f);
    EXPECT_NEAR(origin.y, 50.0f, 1e-4f);

    m_panel->SetRotation(90);
    const Common::Matrix4 turned = m_panel->GetTransform();
    const Common::Vector4 centre = turned.Transform(Common::Vector4(100.0f, 50.0f, 0.0f, 1.0f));
    EXPECT_NEAR(centre.x, 200.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 100.0f, 1e-4f);
    const Common::Vector4 corner = turned.Transform(Common::Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(corner.x, 150.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 200.0f, 1e-4f);
    EXPECT_EQ(turned(3, 0), 0.0f);
    EXPECT_EQ(turned(3, 3), 1.0f);
    const Common::Vector4 back = m_panel->GetInverseTransform().Transform(corner);
    EXPECT_NEAR(back.x, 0.0f, 1e-3f);
    EXPECT_NEAR(back.y, 0.0f, 1e-3f);
}

TEST_F(ObjGeometry, ARotatedObjectIsHitThroughItsInverse)
{
    Node* diamond = Panel("Diamond", &Root(), 100.0f, 100.0f, 100.0f, 100.0f);
    diamond->SetRotation(45);
    ASSERT_FALSE(diamond->IsAxisAligned());
    // Inside the turned square, though near the top of its box; then a corner of the box
    // the turned square leaves out.
    EXPECT_TRUE(diamond->ContainsPoint(150.0f, 108.0f));
    EXPECT_FALSE(diamond->ContainsPoint(104.0f, 104.0f));
    EXPECT_FALSE(diamond->ContainsPoint(150.0f, 75.0f)); // above its top corner
    // Axis-aligned objects are hit through their clip rectangle.
    diamond->SetRotation(0);
    EXPECT_TRUE(diamond->ContainsPoint(104.0f, 104.0f));
    EXPECT_FALSE(diamond->ContainsPoint(200.0f, 150.0f)); // right edge excluded
}

TEST_F(ObjGeometry, MovesAndResizesByModes)
{
    Node* box = Manager().CreateNode("Box", &Root());
    box->SetPosition(UDim2(0.1f, 5.0f, 0.0f, 0.0f), 0);
    box->MoveBy(UDim2(0.5f, 0.0f, 0.0f, 0.0f), 1); // 800 screen pixels
    EXPECT_EQ(box->GetPosition(), UDim2(0.1f, 805.0f, 0.0f, 0.0f));
    box->MoveBy(UDim2(0.1f, 1.0f, 0.2f, 2.0f), 0);
    EXPECT_EQ(box->GetPosition(), UDim2(0.1f + 0.1f, 806.0f, 0.2f, 2.0f));
    box->MoveBy(UDim2(0.0001f, 0.0f, 0.0f, 0.0f), 1); // no whole pixel
    EXPECT_EQ(box->GetPosition(), UDim2(0.1f + 0.1f, 806.0f, 0.2f, 2.0f));

    box->SetSize(UDim2(0.5f, 10.0f, 0.25f, 4.0f), 0);
    box->ResizeBy(UDim2(2.0f, 0.0f, 2.0f, 0.0f), 0);
    EXPECT_EQ(box->GetSize(), UDim2(1.0f, 0.0f, 0.5f, 0.0f));
    box->ResizeBy(UDim2(), 0);
    EXPECT_EQ(box->GetSize(), UDim2(1.0f, 0.0f, 0.5f, 0.0f));
    // Mode 1 tests the factor in screen pixels: this one is none, so nothing changes.
    box->ResizeBy(UDim2(0.0001f, 0.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(box->GetSize(), UDim2(1.0f, 0.0f, 0.5f, 0.0f));
    box->ResizeBy(UDim2(0.0001f, 0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(box->GetSize(), UDim2(0.0001f, 0.0f, 0.0f, 0.0f));

    // Mode 1 of the setters stores the difference to the current absolute pixels as offsets.
    Node* placed = Panel("Placed", &Root(), 100.0f, 50.0f, 200.0f, 100.0f);
    placed->SetPosition(UDim2(0.0f, 300.0f, 0.0f, 80.0f), 1);
    EXPECT_EQ(placed->GetPosition(), UDim2(0.0f, 200.0f, 0.0f, 30.0f));
    placed->SetSize(UDim2(0.5f, 0.0f, 0.0f, 90.0f), 1);
    EXPECT_EQ(placed->GetSize(), UDim2(0.0f, 600.0f, 0.0f, -10.0f));
}
} // namespace
