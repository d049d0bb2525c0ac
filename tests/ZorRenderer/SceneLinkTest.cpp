// Scene links as the render works read them: nodes and their visibility, the modifier count
// held within a byte, bounds refreshed at once or through the octree's queue, snapshots that
// copy the nodes, and the frustum's sphere test against the octree's cells.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Frustum.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace ZorRenderer;

namespace
{
Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

LinkNode Node(const char* name, DrawGeometry* drawGeometry, Common::Vector3 offset = {})
{
    LinkNode node;
    node.SetName(name);
    node.drawGeometry = drawGeometry;
    node.offset = offset;
    return node;
}
} // namespace

TEST(SceneLinkTest, NodesShowHideAndAppendShareDrawGeometries)
{
    DrawGeometry drawGeometry;
    Link child;
    child.AddNode(Node("Hand", &drawGeometry));
    child.AddNode(Node(nullptr, nullptr));
    EXPECT_EQ(child.GetNodes()[0].nameId, Common::MakeClassId("Hand"));
    EXPECT_EQ(child.GetNodes()[1].nameId, 0u);
    EXPECT_TRUE(child.GetNodes()[0].IsVisible());
    child.GetNodes()[0].Hide();
    EXPECT_FALSE(child.GetNodes()[0].IsVisible());
    child.GetNodes()[0].Show();
    EXPECT_TRUE(child.GetNodes()[0].IsVisible());

    Link parent;
    parent.AddNode(Node("Body", nullptr));
    parent.AppendNodes(child, nullptr);
    ASSERT_EQ(parent.GetNodeCount(), 3u);
    EXPECT_EQ(parent.GetNodes()[1].drawGeometry, &drawGeometry);
    // A copy of a link takes no nodes.
    EXPECT_EQ(Link(parent).GetNodeCount(), 0u);
}

TEST(SceneLinkTest, ModifierCountStaysInItsByteAndLeavesTheFlags)
{
    Link link;
    const uint32_t flags = link.GetFlags();
    link.DecrementModifierCount();
    EXPECT_EQ(link.GetModifierCount(), 0u);
    for (int i = 0; i < 300; ++i)
        link.IncrementModifierCount();
    EXPECT_EQ(link.GetModifierCount(), 255u);
    EXPECT_EQ(link.GetFlags() & ~0xFFu, flags);
    link.DecrementModifierCount();
    EXPECT_EQ(link.GetModifierCount(), 254u);
}

TEST(SceneLinkTest, BoundsRefreshAtOnceOutsideAnOctreeAndQueuedInOne)
{
    Geometry geometry;
    geometry.SetBoundingRadius(2.0f);
    DrawGeometry drawGeometry;
    drawGeometry.m_pGeometry = &geometry;
    Link link;
    link.SetScale(2.0f);
    link.AddNode(Node("A", &drawGeometry, {3.0f, 4.0f, 0.0f}));
    link.QueueBoundsRefresh();
    EXPECT_FLOAT_EQ(link.GetRadius(), 14.0f); // (5 + 2) × 2

    LOctreeRoot octree;
    octree.UpdateLink(link);
    drawGeometry.SetRadius(5.0f);
    link.QueueBoundsRefresh();
    EXPECT_FLOAT_EQ(link.GetRadius(), 14.0f);
    EXPECT_EQ(octree.GetQueuedCommandCount(), 1u);
    octree.ApplyQueuedCommands();
    EXPECT_FLOAT_EQ(link.GetRadius(), 20.0f);
    EXPECT_EQ(octree.GetQueuedCommandCount(), 0u);
    // A link gone from the octree is skipped.
    link.QueueBoundsRefresh();
    octree.RemoveLink(link, nullptr);
    drawGeometry.SetRadius(1.0f);
    octree.ApplyQueuedCommands();
    EXPECT_FLOAT_EQ(link.GetRadius(), 20.0f);
}

TEST(SceneLinkTest, SnapshotCopiesTheNodesAndIds)
{
    Link link;
    link.SetPosition(At(1.0f, 2.0f, 3.0f));
    link.SetRecycleId(7);
    link.SetInstanceHandle({42, 3});
    link.SetCullerValue(0x5);
    link.AddNode(Node("A", nullptr));
    LinkState state(link);
    link.GetNodes()[0].offset = {9.0f, 9.0f, 9.0f};
    link.AddNode(Node("B", nullptr));
    ASSERT_EQ(state.nodes.size(), 1u);
    EXPECT_EQ(state.nodes[0].offset, Common::Vector3());
    EXPECT_EQ(state.position, At(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(state.recycleId, 7u);
    EXPECT_EQ(state.instance.owner, 42u);
    EXPECT_EQ(state.instance.index, 3);
    EXPECT_EQ(state.cullerValue, 0x5u);
    EXPECT_EQ(state.link, &link);
}

TEST(SceneLinkTest, FrustumKeepsWhatIsInFrontAndTheOctreeItsCells)
{
    Camera camera;
    camera.SetPosition(At(1050.0f, 1050.0f, 0.0f));
    camera.SetPerspective(1.5707964f, 1.0f, 1.0f, 500.0f); // 90°: the planes at 45°
    Frustum frustum;
    frustum.ComputePlanes(camera);
    const struct
    {
        Common::Vector3 centre;
        float radius;
        bool inside;
    } cases[] = {
        {{0.0f, 0.0f, 100.0f}, 1.0f, true},                                        // straight ahead
        {{0.0f, 0.0f, -100.0f}, 1.0f, false},                                      // behind
        {{0.0f, 0.0f, -100.0f}, 150.0f, true},                                     // behind, reaching in
        {{0.0f, 0.0f, 600.0f}, 1.0f, false},                                       // past the far plane
        {{90.0f, 0.0f, 100.0f}, 1.0f, true},                                       // within 45° to the right
        {{120.0f, 0.0f, 100.0f}, 1.0f, false},                                     // beyond it
        {{0.0f, -120.0f, 100.0f}, 1.0f, false}, {{0.0f, 0.0f, 0.5f}, 0.1f, false}, // before the near plane
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.centre.x << " " << c.centre.y << " " << c.centre.z);
        EXPECT_EQ(frustum.IntersectsSphere(c.centre, c.radius), c.inside);
    }
    const Common::Vector3 relative = frustum.Relative(At(1060.0f, 1050.0f, 50.0f));
    EXPECT_NEAR(relative.x, 10.0f, 1e-5f);
    EXPECT_EQ(relative.y, 0.0f);
    EXPECT_NEAR(relative.z, 50.0f, 1e-5f);

    LOctreeRoot octree;
    Link front, behind, alsoFront;
    // Cells of 100 units: the first two share one.
    front.SetPosition(At(1050.0f, 1050.0f, 350.0f));
    alsoFront.SetPosition(At(1060.0f, 1060.0f, 360.0f));
    behind.SetPosition(At(1050.0f, 1050.0f, -350.0f));
    octree.UpdateLink(front);
    octree.UpdateLink(behind);
    octree.UpdateLink(alsoFront);
    EXPECT_EQ(octree.GetCellCount(), 2u);
    std::vector<const LOctreeRoot::Cell*> cells;
    octree.CollectVisibleCells(frustum, cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->links, (std::vector<Link*>{&front, &alsoFront}));
    // A move re-files the link in its new cell.
    behind.SetPosition(At(1050.0f, 1050.0f, 250.0f));
    octree.UpdateLink(behind);
    cells.clear();
    octree.CollectVisibleCells(frustum, cells);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->links, std::vector<Link*>{&behind});
    EXPECT_EQ(octree.GetCellCount(), 2u);
    octree.Clear();
    EXPECT_EQ(octree.GetCellCount(), 0u);
    EXPECT_EQ(front.GetOctree(), nullptr);
}
