// Level nodes: transforms, the id registry, reading and writing the common part, groups and
// their selections, copies.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "Common/Assert.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDoor.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeEmpty.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeIds.h"
#include "Src/Level/LevelNodeInterestPoint.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/NodeTransform.h"
#include "Src/Level/TilesetEntry.h"
#include "Support/AssertCapture.h"
#include "Support/XmlElement.h"

using namespace Gnar;

namespace
{
using TestSupport::ParseElement;
const auto& Parse = ParseElement;

// A quarter turn about Z takes (x, y) to (-y, x), so (10, 0) becomes (0, 10). The expected
// positions below are worked out with this.
const Common::Quaternion kQuarterZ =
    Common::Quaternion::FromAxisAngle(std::numbers::pi_v<float> / 2.0f, {0, 0, 1});

// Turned positions carry float rounding, so they are compared within 0.001 on each axis and not
// for equality.
void ExpectNear(const Common::Vector3& actual, const Common::Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// A group of two empty nodes at (110, 0, 0) and (100, 20, 0), the group at (100, 0, 0).
struct SGroupFixture
{
    CLevelNodeGroup group{"group.xml", 31};
    CLevelNode* a = new CLevelNodeEmpty(*Parse("<LevelNode Type=\"2\"><Position X=\"110\" Y=\"0\" Z=\"0\"/>"
                                               "<Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/></LevelNode>"),
                                        2);
    CLevelNode* b = new CLevelNodeEmpty(*Parse("<LevelNode Type=\"2\"><Position X=\"100\" Y=\"20\" Z=\"0\"/>"
                                               "<Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/></LevelNode>"),
                                        2);
    SGroupFixture()
    {
        // The position is set before the children are added. A group carries its children when it
        // moves, so setting it afterwards would shift both nodes by 100 from the places written in
        // their XML.
        group.SetPosition({100.0f, 0.0f, 0.0f});
        group.AddChild(a);
        group.AddChild(b);
    }
};
} // namespace

TEST(NodeTransformTest, PlacementTurnsTheLocalPositionAndContentAddsItPlainly)
{
    const NodeTransform parent = MakeTransform(kQuarterZ, {10.0f, 0.0f, 0.0f});
    // The parent's turn takes (100, 0, 0) to (0, 100, 0), and adding its position (10, 0, 0) gives
    // (10, 100, 0).
    const NodeTransform placed =
        parent.Place(MakeTransform(Common::Quaternion::Identity(), {100.0f, 0.0f, 0.0f}));
    ExpectNear(placed.m_position, {10.0f, 100.0f, 0.0f});
    EXPECT_NEAR(placed.m_rotation.z, kQuarterZ.z, 1e-6f);
    // ContentOf leaves the offset unturned: 100 + 10 = 110 on X, although the parent is turned by
    // a quarter.
    const NodeTransform content = parent.ContentOf(Common::Quaternion::Identity(), {100.0f, 0.0f, 0.0f});
    ExpectNear(content.m_position, {110.0f, 0.0f, 0.0f});
    // A transform placed in its own inverse must cancel out to position zero and the identity
    // rotation, whose w is 1.
    const NodeTransform back = InverseTransform(parent).Place(parent);
    ExpectNear(back.m_position, {0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(back.m_rotation.w, 1.0f, 1e-6f);
}

TEST(LevelNodeIdTest, NewIdsCountUpFromTheNumberOfIdsAndDuplicatesAreRenumbered)
{
    {
        // The search starts at the number of registered ids and counts up to a free one. With {1,
        // 2} it starts at 2, which is taken, and gives 3; with {7} it starts at 1, which is free.
        // An empty registry gives 1. The inner blocks matter: the ids are released when the nodes
        // die, so the second block begins with none. A node left alive by another test in the same
        // process would change these numbers.
        CLevelNodeEmpty first(*Parse("<LevelNode Type=\"2\"/>"), 2);
        EXPECT_EQ(first.GetId(), 1u) << "no node alive";
        CLevelNodeEmpty second(*Parse("<LevelNode Type=\"2\"/>"), 2);
        EXPECT_EQ(second.GetId(), 2u);
        CLevelNodeEmpty third("third", 2);
        EXPECT_EQ(third.GetId(), 3u) << "{1, 2} -> 3";
    }
    {
        CLevelNodeEmpty seven(*Parse("<LevelNode Type=\"2\"><ID>0x7</ID></LevelNode>"), 2);
        EXPECT_EQ(seven.GetId(), 7u) << "strtoul base 0";
        CLevelNodeEmpty next("next", 2);
        EXPECT_EQ(next.GetId(), 1u) << "{7} -> 1";
    }
    // The capture has to exist before the second node with id 12 is built, since the assertion is
    // raised during that construction.
    Common::CAssertCapture asserts;
    CLevelNodeEmpty twelve(*Parse("<LevelNode Type=\"2\"><ID>12</ID></LevelNode>"), 2);
    // On the heap, so that it can be destroyed in mid-test and its id looked up afterwards.
    auto again =
        std::make_unique<CLevelNodeEmpty>(*Parse("<LevelNode Type=\"2\"><ID>12</ID></LevelNode>"), 2);
    EXPECT_EQ(twelve.GetId(), 12u);
    // The earlier holder keeps 12; the later node is moved to another id.
    EXPECT_NE(again->GetId(), 12u);
    EXPECT_TRUE(asserts.Contains("Duplicate Id: the world is unsure now !!!"));
    // Saved first, because the node can't be asked for its id once it is gone.
    const uint32_t freed = again->GetId();
    again.reset();
    EXPECT_FALSE(IsLevelNodeIdRegistered(freed));
}

TEST(LevelNodeTest, TheCommonPartReadsWithItsDefaults)
{
    // Z is given as 12.7 to show that it is floored to 12 on reading, while X and Y keep their
    // fractions.
    CLevelNodeEmpty node(
        *Parse("<LevelNode Type=\"2\"><Name>anchor</Name><Position X=\"1.5\" Y=\"-2.25\" Z=\"12.7\"/>"
               "<Visible>True</Visible></LevelNode>"),
        2);
    EXPECT_STREQ(node.GetName(), "anchor");
    EXPECT_FLOAT_EQ(node.GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(node.GetPosition().y, -2.25f);
    EXPECT_FLOAT_EQ(node.GetPosition().z, 12.0f) << "Z floored";
    // A node without Orientation holds the all-zero quaternion, not the identity. Tests that check
    // a turn therefore give their nodes an Orientation with W="1".
    EXPECT_EQ(node.GetRotation(), Common::Quaternion(0, 0, 0, 0)) << "no Orientation";
    EXPECT_FALSE(node.IsVisible()) << "only \"true\" is true";
    EXPECT_EQ(node.GetType(), 2);

    // The opposite case: with no Visible element at all the node is visible, whereas a Visible
    // text other than "true" hides it, as above.
    CLevelNodeEmpty bare(*Parse("<LevelNode Type=\"2\"><Position X=\"4\"/></LevelNode>"), 2);
    EXPECT_TRUE(bare.IsVisible());
    EXPECT_STREQ(bare.GetName(), "");
    EXPECT_EQ(bare.GetPosition(), Common::Vector3(4.0f, 0.0f, 0.0f)) << "missing attributes read 0";

    const std::string longName(400, 'n');
    CLevelNodeEmpty cut(*Parse("<LevelNode Type=\"2\"><Name>" + longName + "</Name></LevelNode>"), 2);
    // A name keeps at most 255 characters; the rest of the 400 is dropped without an error.
    EXPECT_EQ(std::string(cut.GetName()), longName.substr(0, 255));
}

TEST(LevelNodeTest, AWrittenNodeReadsBackWithANewId)
{
    CLevelNodeEmpty node(
        *Parse("<LevelNode Type=\"2\"><Name>door anchor</Name><Position X=\"150\" Y=\"-20\" Z=\"3\"/>"
               "<Orientation X=\"0\" Y=\"0\" Z=\"0.5\" W=\"0.75\"/><Visible>false</Visible></LevelNode>"),
        2);
    // The argument is an origin that is subtracted from the position: 150 - 100 = 50 on X, while Y
    // and Z lose nothing.
    std::unique_ptr<TiXmlElement> written(node.WriteXml({100.0f, 0.0f, 0.0f}));
    EXPECT_STREQ(written->Attribute("Type"), "2");
    // The id is not written. If it were, reading the text back while the first node is alive would
    // raise the duplicate id assertion.
    EXPECT_EQ(written->FirstChildElement("ID"), nullptr);
    EXPECT_STREQ(written->FirstChildElement("Position")->Attribute("X"), "50.000000");
    // The element is turned into text and parsed again, so the check covers the number formatting
    // too. 0.5 and 0.75 are exact in binary, which is why the rotations can be compared for
    // equality.
    TiXmlPrinter printer;
    written->Accept(&printer);
    CLevelNodeEmpty read(*Parse(printer.CStr()), 2);
    EXPECT_STREQ(read.GetName(), "door anchor");
    EXPECT_EQ(read.GetPosition(), Common::Vector3(50.0f, -20.0f, 3.0f));
    EXPECT_EQ(read.GetRotation(), Common::Quaternion(0.0f, 0.0f, 0.5f, 0.75f));
    EXPECT_FALSE(read.IsVisible());
    EXPECT_NE(read.GetId(), node.GetId());
}

TEST(LevelNodeGroupTest, MovingTurningAndScalingAGroupCarriesItsChildren)
{
    SGroupFixture fixture;
    // The group moves by +100 on X, and each child moves by the same amount: 110 becomes 210 and
    // 100 becomes 200.
    fixture.group.SetPosition({200.0f, 0.0f, 0.0f});
    ExpectNear(fixture.a->GetPosition(), {210.0f, 0.0f, 0.0f});
    ExpectNear(fixture.b->GetPosition(), {200.0f, 20.0f, 0.0f});

    // The children turn about the group's position (200, 0, 0). The offset of a goes from (10, 0)
    // to (0, 10), that of b from (0, 20) to (-20, 0), and each child's own rotation takes the turn
    // as well.
    fixture.group.SetRotation(kQuarterZ);
    ExpectNear(fixture.a->GetPosition(), {200.0f, 10.0f, 0.0f});
    ExpectNear(fixture.b->GetPosition(), {180.0f, 0.0f, 0.0f});
    EXPECT_NEAR(fixture.a->GetRotation().z, kQuarterZ.z, 1e-6f);
    EXPECT_NEAR(fixture.a->GetRotation().w, kQuarterZ.w, 1e-6f);
    // Turning back from a turned group undoes the turn (the change is q x inverse(o)).
    fixture.group.SetRotation(Common::Quaternion::Identity());
    ExpectNear(fixture.a->GetPosition(), {210.0f, 0.0f, 0.0f});
    EXPECT_NEAR(fixture.a->GetRotation().w, 1.0f, 1e-6f);

    // The offsets double, 10 to 20 for a and 20 to 40 for b. These numbers depend on the turn
    // having been undone first.
    fixture.group.SetScale(2.0f);
    ExpectNear(fixture.a->GetPosition(), {220.0f, 0.0f, 0.0f}); // about the group's position
    ExpectNear(fixture.b->GetPosition(), {200.0f, 40.0f, 0.0f});

    fixture.group.SetVisible(false);
    EXPECT_FALSE(fixture.a->IsVisible());
    EXPECT_FALSE(fixture.b->IsVisible());
}

TEST(LevelNodeGroupTest, ChildrenAreAddedOnceAndRemovedOnlyFromTheirGroup)
{
    SGroupFixture fixture;
    // Adding a child again, or adding null, changes nothing, so the count stays at 2. A child held
    // twice would also be released twice.
    fixture.group.AddChild(fixture.a);
    fixture.group.AddChild(nullptr);
    EXPECT_EQ(fixture.group.GetChildren().Count(), 2);
    CLevelNodeGroup other("other.xml", 31);
    auto* stranger = new CLevelNodeEmpty("stranger", 2);
    // The stranger now belongs to the other group, so the removal below must refuse it and leave
    // that group's list alone.
    other.AddChild(stranger);
    EXPECT_FALSE(fixture.group.RemoveChild(stranger));
    EXPECT_EQ(other.GetChildren().Count(), 1) << "nothing deleted";
    EXPECT_TRUE(fixture.group.RemoveChild(fixture.a));
    // The remaining children close up: b moves from index 1 to index 0.
    ASSERT_EQ(fixture.group.GetChildren().Count(), 1);
    EXPECT_EQ(fixture.group.GetChildren()[0], fixture.b);
}

TEST(LevelNodeGroupTest, AnchorSelectionsFollowTheParentLinks)
{
    CLevelNodeGroup group("level.xml", 32);
    // Each node becomes a direct child of the group, whatever its parent is. The child list is
    // flat, and the tree exists only in the parent links. Type 4 has to be a real tile built from
    // XML; other types are empty nodes that just carry the number.
    auto add = [&](const char* name, int32_t type, CLevelNode* parent)
    {
        CLevelNode* node = nullptr;
        if (type == 4)
            node = new CLevelNodeTile(
                *Parse(std::string("<LevelNode Type=\"4\"><Name>") + name + "</Name></LevelNode>"), 4);
        else
            node = new CLevelNodeEmpty(name, type);
        node->SetParent(parent);
        group.AddChild(node);
        return node;
    };
    // The links run deep tile, inner, top, group, so the tile is two steps below the anchor, and
    // the node between them has another name.
    CLevelNode* top = add("HallProps", 2, &group);
    CLevelNode* inner = add("any", 2, top);
    CLevelNode* deep = add("deep tile", 4, inner);
    add("loose tile", 4, &group);
    CLevelNode* second = add("HallProps", 2, &group);
    add("tile under the second", 4, second);
    add("point", 30, top);

    CLevelNodeGroup::NodeList list(16);
    // Only the first node named HallProps acts as the anchor. The deep tile is found through
    // inner; the tile under the second HallProps, the loose tile and the point under top are left
    // out.
    group.CollectTilesUnder(list, "HallProps");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetAt(0), deep);

    CLevelNodeGroup::NodeList tiles(16);
    group.CollectTiles(tiles);
    // This selection ignores parents and takes the three tiles wherever they hang.
    EXPECT_EQ(tiles.Count(), 3);
    EXPECT_STREQ(tiles.GetAt(0)->GetName(), "tile under the second") << "from the last child";
    CLevelNodeGroup::NodeList points(16);
    // The node found is an empty node created with type 30, so the selection goes by the type
    // number and not by the class.
    group.CollectInterestPointsForward(points);
    EXPECT_EQ(points.Count(), 1);
}

TEST(LevelNodeGroupTest, ACopyCopiesItsChildrenWithTheirParentLinks)
{
    CLevel level;
    // All three nodes are direct children of the source, but their parent links form a chain: C to
    // B, B to A, A to the source.
    CLevelNodeElement source("room.xml", 31);
    auto* a = new CLevelNodeEmpty("A", 2);
    a->SetParent(&source);
    auto* b = new CLevelNodeEmpty("B", 2);
    b->SetParent(a);
    auto* c = new CLevelNodeEmpty("C", 2);
    c->SetParent(b);
    source.AddChild(a);
    source.AddChild(b);
    source.AddChild(c);
    CLevelNodeElement copy(source, -1, 31);
    ASSERT_EQ(copy.GetChildren().Count(), 3);
    EXPECT_STREQ(copy.GetFileName(), "room.xml");
    // The links must be redirected into the copy: to the copy itself for the first child, and to
    // the copied neighbour for the others. A link still aimed at the source's nodes would dangle
    // once the source is destroyed.
    EXPECT_EQ(copy.GetChildren()[0]->GetParent(), &copy);
    EXPECT_EQ(copy.GetChildren()[1]->GetParent(), copy.GetChildren()[0]);
    EXPECT_EQ(copy.GetChildren()[2]->GetParent(), copy.GetChildren()[1]);
    EXPECT_NE(copy.GetChildren()[0], a);
    // Both nodes are alive at once, so the copied child needs an id of its own.
    EXPECT_NE(copy.GetChildren()[0]->GetId(), a->GetId());
}

TEST(LevelNodeInterestPointTest, TheEffectOffsetTurnsWithThePointAndIsWrittenOnlyWhenItExists)
{
    // Neither EffectExists nor EffectPosition is given, so the point falls back to an existing
    // effect at the offset (120, 0, 0).
    CLevelNodeInterestPoint point(
        *Parse("<LevelNode Type=\"30\"><Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/>"
               "<Interest>-4</Interest><DestructionAnim>crumble</DestructionAnim></LevelNode>"),
        30);
    EXPECT_EQ(point.GetInterest(), -4);
    EXPECT_STREQ(point.GetDestructionAnim(), "crumble");
    EXPECT_TRUE(point.EffectExists());
    ExpectNear(point.GetEffectPosition(), {120.0f, 0.0f, 0.0f});
    point.SetRotation(kQuarterZ);
    // The offset turns with the point: (120, 0, 0) becomes (0, 120, 0).
    ExpectNear(point.GetEffectPosition(), {0.0f, 120.0f, 0.0f});

    CLevelNodeInterestPoint hidden(*Parse("<LevelNode Type=\"30\"><EffectExists>false</EffectExists>"
                                          "<EffectPosition X=\"1\" Y=\"2\" Z=\"3\"/></LevelNode>"),
                                   30);
    EXPECT_FALSE(hidden.EffectExists());
    std::unique_ptr<TiXmlElement> written(hidden.WriteXml({}));
    // With the effect switched off, both the flag and the offset (1, 2, 3) are left out of the
    // XML. The round trip therefore doesn't keep them, and the defaults apply on reading.
    EXPECT_EQ(written->FirstChildElement("EffectExists"), nullptr);
    EXPECT_EQ(written->FirstChildElement("EffectPosition"), nullptr);
    TiXmlPrinter printer;
    written->Accept(&printer);
    CLevelNodeInterestPoint again(*Parse(printer.CStr()), 30);
    EXPECT_TRUE(again.EffectExists()) << "read back with the effect at the default offset";
    ExpectNear(again.GetEffectPosition(), {120.0f, 0.0f, 0.0f});
}

TEST(LevelNodeDoorTest, ADoorStartsHiddenAndACopyHasEveryStateBit)
{
    CLevel level;
    // The door finds its tileset entry by the GUID in the current level, so the level must be
    // current before the door is built.
    CLevel::SetCurrent(&level);
    // Asking a fresh level for a path gives a usable entry straight away; its key, written as
    // decimal text, serves as the GUID.
    TilesetEntry* entry = level.GetTilesetEntry("props/door.model");
    const std::string guid = std::to_string(entry->m_uKey);
    CLevelNodeDoor door(*Parse("<LevelNode Type=\"25\"><Visible>true</Visible><GUID>" + guid +
                               "</GUID><DefaultState>0x3</DefaultState></LevelNode>"),
                        25);
    EXPECT_EQ(door.GetDefaultState(), 3u);
    EXPECT_TRUE(door.IsVisible());
    door.Instantiate(0);
    EXPECT_FALSE(door.IsVisible()) << "hidden once instantiated";

    // Without a DefaultState element the state is 0, unlike a copy, which gets all 32 bits set.
    CLevelNodeDoor plain(*Parse("<LevelNode Type=\"25\"/>"), 25);
    EXPECT_EQ(plain.GetDefaultState(), 0u);
    std::unique_ptr<CLevelNode> copy(CLevel::CloneLevelNode(door, 2));
    ASSERT_NE(copy, nullptr);
    auto* copiedDoor = dynamic_cast<CLevelNodeDoor*>(copy.get());
    ASSERT_NE(copiedDoor, nullptr);
    // The copy does not take over the source's state 3; it starts with each bit set, while the
    // tileset entry is shared with the source.
    EXPECT_EQ(copiedDoor->GetDefaultState(), 0xFFFFFFFFu);
    EXPECT_EQ(copiedDoor->GetTilesetEntry(), entry);
    EXPECT_FALSE(copiedDoor->IsVisible()) << "instantiated into octree 2";
    std::unique_ptr<TiXmlElement> written(door.WriteXml({}));
    // The state is written in decimal, although it was read from the hexadecimal text 0x3.
    EXPECT_STREQ(written->FirstChildElement("DefaultState")->GetText(), "3");
    CLevel::SetCurrent(nullptr);
}
