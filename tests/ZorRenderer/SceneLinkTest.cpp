// Scene links: nodes and their visibility, the radius table, the modifier count held within a
// byte with its reports, setters that queue on an octree and write at once without one, the
// user-data chain and its visits, facing the camera, and snapshots that copy the nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Support/AssertCapture.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/LinkUpdateObject.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/UserData.h"

using namespace ZorRenderer;

namespace
{
// Covers a scene link alone, without an octree, so a setter's effect can be read back on the next
// line. Nodes carry pointers to draw geometries, and the radius is worked out from their
// positions, offsets and radii and the link's scales. The flags word holds the modifier count in
// its low byte beside the dirty, loading and pending bits, so several tests check that one part
// leaves the rest alone. User data hangs on the link as a chain through next, visited when the
// pending bit is set. Misuse is checked through captured assert messages.
Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

Node MakeNode(const char* name, DrawGeometry* drawGeometry, Common::Vector3 position = {},
              Common::Vector3 offset = {})
{
    Node node;
    node.SetName(name);
    // Written to the field directly: SetDrawGeometry reports a null pointer, and several tests
    // want nodes without a geometry.
    node.drawGeometry = drawGeometry;
    node.position = position;
    node.offset = offset;
    return node;
}

// Records each visit: the record's type and the link.
class RecordingHandler : public LinkUpdateObject
{
public:
    void Visit(Link& link) override
    {
        // GetRecord gives the record being visited; it is null again after the visit, so the type
        // is copied now.
        types.push_back(GetRecord()->type);
        links.push_back(&link);
    }
    std::vector<uint8_t> types;
    std::vector<Link*> links;
};
} // namespace

TEST(SceneLinkTest, NewNodeDefaultsAndNodesShowHideAndAppendShareDrawGeometries)
{
    const Node fresh;
    EXPECT_EQ(fresh.position, Common::Vector3());
    EXPECT_TRUE(fresh.rotation.Equals(Common::Quaternion::Identity()));
    EXPECT_EQ(fresh.name, nullptr);
    EXPECT_EQ(fresh.drawGeometry, nullptr);
    EXPECT_EQ(fresh.flags, Node::kVisible | Node::kScaled);

    // Declared before the links, so it is destroyed after the nodes that point to it.
    DrawGeometry drawGeometry;
    Link child;
    child.AddNode(MakeNode("Hand", &drawGeometry));
    child.AddNode(MakeNode(nullptr, nullptr));
    EXPECT_EQ(child.GetNodes()[0].nameId, Common::MakeClassId("Hand"));
    // A node without a name gets the id 0 instead of a hash.
    EXPECT_EQ(child.GetNodes()[1].nameId, 0u);
    EXPECT_STREQ(child.GetNodeName(0), "Hand");
    // The child has nodes 0 and 1; an index past either end gives null.
    EXPECT_EQ(child.GetNodeName(2), nullptr);
    EXPECT_EQ(child.GetNodeName(-1), nullptr);
    child.GetNodes()[0].Hide();
    EXPECT_FALSE(child.GetNodes()[0].IsVisible());
    child.GetNodes()[0].Show();
    EXPECT_TRUE(child.GetNodes()[0].IsVisible());

    Link parent;
    parent.AddNode(MakeNode("Body", nullptr));
    parent.AppendNodes(child, nullptr);
    ASSERT_EQ(parent.GetNodeCount(), 3u);
    // The child's nodes follow Body, so Hand is now at index 1 and points to the same draw
    // geometry, not to a copy.
    EXPECT_EQ(parent.GetNodes()[1].drawGeometry, &drawGeometry);
    // A copy of a link takes no nodes.
    EXPECT_EQ(Link(parent).GetNodeCount(), 0u);

    Common::CAssertCapture asserts;
    // The parent has three nodes, so index 7 is out of range and reported.
    parent.GetNodeEntry(7);
    EXPECT_TRUE(asserts.Contains("TArray Index out of range"));
    Node node;
    node.SetDrawGeometry(nullptr);
    EXPECT_TRUE(asserts.Contains("Null DrawGeometry !"));
}

TEST(SceneLinkTest, RadiusTable)
{
    Geometry geometry;
    // Both draw geometries share this radius of 1; the second sets its own of 5 over it.
    geometry.SetBoundingRadius(1.0f);
    DrawGeometry drawGeometry;
    drawGeometry.m_pGeometry = &geometry;
    DrawGeometry overridden;
    overridden.m_pGeometry = &geometry;
    overridden.SetRadius(5.0f);

    Link empty;
    EXPECT_EQ(empty.ComputeRadius(), 0);

    // (1 + 2 + 1) × 2 × 3 = 24 world units.
    Link link;
    link.AddNode(MakeNode("A", &drawGeometry, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}));
    link.SetScale(2.0f);
    link.SetAxisScale({1.0f, 3.0f, 1.0f});
    // One world unit is 671,088.625 fixed units, and 24 of them are exactly 16,106,127. The
    // largest of the axis scales, 3, is the one that counts.
    EXPECT_EQ(link.ComputeRadius(), 16106127);

    // The draw geometry's own radius wins over its geometry's; the farthest node counts.
    Link two;
    two.AddNode(MakeNode("A", &drawGeometry, {1.0f, 0.0f, 0.0f}));
    two.AddNode(MakeNode("B", &overridden, {0.0f, 3.0f, 4.0f}));
    // Node A reaches 1 + 1 = 2. Node B lies 5 away, from 3 and 4, and adds its own radius of 5, so
    // 10 wins. The half rounds to the nearest whole unit.
    EXPECT_EQ(two.ComputeRadius(), int64_t(10.0 * 671088.625 + 0.5));

    Common::CAssertCapture asserts;
    Link bare;
    bare.AddNode(MakeNode("C", nullptr, {0.0f, 0.0f, 2.0f}));
    // Without a draw geometry the node's distance of 2 still counts, with no radius added, and the
    // case is reported.
    EXPECT_EQ(bare.ComputeRadius(), int64_t(2.0 * 671088.625 + 0.5));
    EXPECT_TRUE(asserts.Contains("Node has no geometry?!"));
}

TEST(SceneLinkTest, ModifierCountStaysInItsByteWithItsReports)
{
    Common::CAssertCapture asserts;
    Link link;
    // Taken while the count is 0, so the low byte is clear and the value can be compared with the
    // upper bits later.
    const uint32_t flags = link.GetFlags();
    link.DecrementModifierCount();
    EXPECT_EQ(link.GetModifierCount(), 0u);
    EXPECT_TRUE(asserts.Contains("Trying to decrease a link modifiers counter below 0"));
    // The count stops at 255; the 45 further calls are reported and change nothing.
    for (int i = 0; i < 300; ++i)
        link.IncrementModifierCount();
    EXPECT_EQ(link.GetModifierCount(), 255u);
    EXPECT_TRUE(asserts.Contains("Too many modifiers"));
    // A carry out of the low byte would show here as a changed flag.
    EXPECT_EQ(link.GetFlags() & ~0xFFu, flags);
    link.DecrementModifierCount();
    // Counts down from 255, not from 300: increments past the limit are not remembered.
    EXPECT_EQ(link.GetModifierCount(), 254u);
}

TEST(SceneLinkTest, SettersWriteAtOnceWithoutAnOctreeAndOnlyTheirOwnField)
{
    Link link;
    // A unit quaternion: 0.36 + 0.64 = 1.
    const Common::Quaternion turn(0.0f, 0.0f, 0.6f, 0.8f);
    link.SetPosition(At(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(link.GetPosition(), At(1.0f, 2.0f, 3.0f));
    EXPECT_NE(link.GetFlags() & Link::LINK_POSITION_DIRTY, 0u);
    link.SetRotation(turn);
    link.SetScale(2.0f);
    link.SetAxisScale({1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(link.GetRotation().Equals(turn));
    EXPECT_EQ(link.GetScale(), 2.0f);
    EXPECT_EQ(link.GetAxisScale(), Common::Vector3(1.0f, 2.0f, 3.0f));
    // Read again after the other setters, to show that rotation and scales did not write the
    // position back.
    EXPECT_EQ(link.GetPosition(), At(1.0f, 2.0f, 3.0f));
    link.SetTransform(At(0.0f, 0.0f, 1.0f), Common::Quaternion::Identity(), 1.0f);
    EXPECT_EQ(link.GetPosition(), At(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(link.GetScale(), 1.0f);
    // SetTransform carries no axis scale, so the earlier one stays.
    EXPECT_EQ(link.GetAxisScale(), Common::Vector3(1.0f, 2.0f, 3.0f));
}

TEST(SceneLinkTest, NewLinkFlagsAndEnable)
{
    Link link;
    EXPECT_EQ(link.GetFlags(), Link::LINK_PERSISTENT | Link::LINK_RADIUS_DIRTY);
    // A new link belongs to no instance: the owner is all ones and the index -1.
    EXPECT_EQ(link.GetInstanceHandle().owner, 0xFFFFFFFFu);
    EXPECT_EQ(link.GetInstanceHandle().index, -1);
    link.SetNotReady();
    EXPECT_TRUE(link.IsLoading());
    // Enable ends the loading state, clears the dirty radius and marks the user data as pending,
    // which later lets a visit run.
    link.Enable(false);
    EXPECT_FALSE(link.IsLoading());
    EXPECT_EQ(link.GetFlags() & Link::LINK_RADIUS_DIRTY, 0u);
    EXPECT_NE(link.GetFlags() & Link::LINK_USERDATA_PENDING, 0u);
    link.Hide();
    EXPECT_TRUE(link.IsHidden());
    link.SetHidden(false);
    EXPECT_EQ(link.GetFlags() & Link::LINK_HIDDEN, 0u);
}

TEST(SceneLinkTest, UserDataChainAppendsAndRefusesLoops)
{
    // Declared before the link, so the records outlive the chain that points to them.
    UserData a, b, c;
    Link link;
    link.AddUserData(&a);
    link.AddUserData(&b);
    ASSERT_EQ(link.GetUserData(), &a);
    EXPECT_EQ(a.next, &b);

    Common::CAssertCapture asserts;
    // The head of the chain is tested on its own, with its own message, before the chain is
    // walked.
    link.AddUserData(&a);
    EXPECT_TRUE(asserts.Contains("User data error: val same as m_pUserData"));
    link.AddUserData(&b); // already in the chain: linking it again would close a loop
    EXPECT_TRUE(asserts.Contains("Infinite Loop in AddUserData"));
    EXPECT_EQ(b.next, nullptr);
    // A record that already points to itself. It would bring a loop in with it, so the insertion
    // is undone and b stays the last one.
    c.next = &c;
    link.AddUserData(&c);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_TRUE(asserts.Contains("Just inserted infinite Loop in AddUserData"));
}

TEST(SceneLinkTest, VisitsOfUserDataFollowThePendingBit)
{
    UserData first, second, third;
    first.type = 0;
    second.type = 1;
    third.type = 0;
    Link link;
    link.AddUserData(&first);
    link.AddUserData(&second);
    link.AddUserData(&third);
    RecordingHandler handler;
    // Not pending yet: nothing.
    link.VisitUserData(&handler, 0);
    EXPECT_TRUE(handler.types.empty());

    // Sets the pending bit, without which the visit above did nothing.
    link.Enable(false);
    // The second argument picks the type to visit: here the middle record alone.
    link.VisitUserData(&handler, 1); // keeps the chain pending
    EXPECT_EQ(handler.types, std::vector<uint8_t>{1});
    EXPECT_NE(link.GetFlags() & Link::LINK_USERDATA_PENDING, 0u);
    // Visits the first and third records in chain order, and this time the pending bit is cleared.
    link.VisitUserData(&handler, 0);
    EXPECT_EQ(handler.types, (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(link.GetFlags() & Link::LINK_USERDATA_PENDING, 0u);
    EXPECT_EQ(handler.GetRecord(), nullptr);
    link.VisitUserData(&handler, 0);
    // With the bit cleared, a repeated visit adds nothing to the three entries.
    EXPECT_EQ(handler.types.size(), 3u);
}

TEST(SceneLinkTest, FacingTheCameraTurnsTheLinkAndKeepsItWhenLookingAlongUp)
{
    Camera camera;
    // The camera looks along world -y: its back axis is +y.
    camera.SetOrientation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    Link link;
    link.SetFaceCamera(Link::LINK_FACE_CAMERA_X | Link::LINK_FACE_CAMERA_Y);
    link.FaceCamera(camera);
    const Common::Vector3 up = link.GetRotation().RotateVector({0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
    const Common::Vector3 x = link.GetRotation().RotateVector({1.0f, 0.0f, 0.0f});
    const Common::Vector3 back = camera.GetView().Row3(2);
    // The first column is -S with S = F x U.
    const Common::Vector3 side = back.Cross({0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(x.x, -side.x, 1e-5f);
    EXPECT_NEAR(x.y, -side.y, 1e-5f);

    // Looking straight down: F is parallel to U, the rotation stays.
    Camera down;
    down.SetOrientation({0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, true);
    const Common::Quaternion before(0.0f, 0.0f, 0.6f, 0.8f);
    link.SetRotation(before);
    // The face-camera bits are still set, so the turn is attempted. F x U is zero here, and
    // normalizing it would divide by zero; the check for NaN below guards against that.
    link.FaceCamera(down);
    EXPECT_TRUE(link.GetRotation().Equals(before));
    EXPECT_FALSE(std::isnan(link.GetRotation().w));
}

TEST(SceneLinkTest, SnapshotCopiesTheNodesAndIds)
{
    Link link;
    link.SetPosition(At(1.0f, 2.0f, 3.0f));
    link.SetRecycleId(7);
    link.SetInstanceHandle({42, 3});
    link.SetCullerValue(0x5);
    link.AddNode(MakeNode("A", nullptr));
    // Everything set so far is copied now. The two changes that follow reach the link's nodes and
    // must not show in the state.
    LinkState state(link);
    link.GetNodes()[0].offset = {9.0f, 9.0f, 9.0f};
    link.AddNode(MakeNode("B", nullptr));
    ASSERT_EQ(state.nodes.Count(), 1);
    EXPECT_EQ(state.nodes[0].offset, Common::Vector3());
    EXPECT_EQ(state.position, At(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(state.recycleId, 7u);
    EXPECT_EQ(state.instance.owner, 42u);
    EXPECT_EQ(state.instance.index, 3);
    EXPECT_EQ(state.cullerValue, 0x5u);
    // The state also keeps a pointer back to the live link.
    EXPECT_EQ(state.link, &link);
}
