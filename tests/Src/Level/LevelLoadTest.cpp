// The level loader: the clan, gateway and save-loading filters, the flat child list in
// creation order, nesting limits, the tileset and damaged documents.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/TilesetEntry.h"
#include "Src/SaveManager/SaveManager.h"

using namespace Gnar;

namespace
{
// Builds the XML of one node. Children and extra elements are pasted in as they are, so calls can
// be nested, but nothing is escaped and names must be valid XML text. Without children no Children
// element is written.
std::string Node(int type, const std::string& name, const std::string& children = "",
                 const std::string& more = "")
{
    std::string text = "<LevelNode Type=\"" + std::to_string(type) + "\"><Name>" + name + "</Name>" + more;
    if (!children.empty())
        text += "<Children>" + children + "</Children>";
    return text + "</LevelNode>";
}

// The Tileset element is written even when it is empty, so levels without tiles also take the
// reader through it.
std::string Level(const std::string& objects, const std::string& tileset = "")
{
    return "<Level><Props><Tileset>" + tileset + "</Tileset><Objects>" + objects +
           "</Objects></Props></Level>";
}

class LevelLoadTest : public ::testing::Test
{
protected:
    // The loader is static and is not handed this level, so the fixture makes it the current one.
    // It is unset again before m_level dies, which keeps a dangling pointer from reaching the next
    // test.
    LevelLoadTest() { CLevel::SetCurrent(&m_level); }
    ~LevelLoadTest() override { CLevel::SetCurrent(nullptr); }

    // The names of the group's children after loading the text with the clan.
    std::vector<std::string> Load(const std::string& text, int32_t clan = CLevel::kNoClan)
    {
        // The document is gone when this function returns, while the nodes stay in m_group and are
        // read by the tests. Nothing they keep may point into it.
        TiXmlDocument document;
        document.Parse(text.c_str());
        // Each call starts with a new group, so the names returned come from this text alone. The
        // previous group is destroyed, and pointers to it must not be used after another Load.
        m_group = std::make_unique<CLevelNodeGroup>("test.xml", 32);
        // Damaged text may have no root element; the group then stays empty and so does the list
        // of names.
        if (const TiXmlElement* root = document.FirstChildElement())
        {
            // The tileset is read before the nodes, so its entries exist whenever a tile node
            // looks for its own.
            m_level.ReadTileset(*root);
            CLevel::LoadLevelNodes(m_group.get(), *root, NodeTransform{}, -1, clan);
        }
        std::vector<std::string> names;
        for (const CLevelNode* node : m_group->GetChildren())
            names.push_back(node->GetName());
        return names;
    }

    // Declared before m_group and so destroyed after it: the group goes while the level still
    // exists.
    CLevel m_level;
    std::unique_ptr<CLevelNodeGroup> m_group;
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(LevelLoadTest, ClanNodesLoadOnlyForTheirClan)
{
    // With a clan chosen, a name that begins with "clan" must carry exactly that clan's number. So
    // "clan" and "clansman0" are dropped for clan 0 as well as for clan 1, and "inner" comes and
    // goes with its parent.
    const std::string text =
        Level(Node(2, "clan1", Node(2, "inner")) + Node(2, "clan") + Node(2, "clansman0"));
    EXPECT_EQ(Load(text, 0), Names{}) << "clan1 and its children are skipped for clan 0";
    EXPECT_EQ(Load(text, 1), (Names{"clan1", "inner"}));
    EXPECT_EQ(Load(text, -1), (Names{"clan1", "inner", "clan", "clansman0"})) << "no clan filters nothing";
}

TEST_F(LevelLoadTest, GatewayElementsNeverLoadAndSavesSkipHallProps)
{
    // The gateway match is case-sensitive and not tied to the start of the name: "left_gateway_02"
    // is dropped and "Gateway_02" stays. The torch sits two levels under HallProps, so the save
    // filter has to reach below direct children, while "outside", of the same type, must still
    // load.
    const std::string text =
        Level(Node(31, "left_gateway_02") + Node(31, "Gateway_02") +
              Node(2, "HallProps", Node(2, "row", Node(31, "torch"))) + Node(31, "outside"));
    EXPECT_EQ(Load(text), (Names{"Gateway_02", "HallProps", "row", "torch", "outside"}));
    CSaveManager saves;
    // The save manager is not passed to Load, yet its flag decides what loads. It is switched off
    // again before the last case, which needs the ordinary result.
    saves.SetLoading(true);
    EXPECT_EQ(Load(text), (Names{"Gateway_02", "HallProps", "row", "outside"}))
        << "hall props come from the save";
    // A sun light (type 16) with its children is skipped while a save loads.
    const std::string light = Level(Node(16, "sun", Node(2, "under the sun")));
    EXPECT_EQ(Load(light), Names{});
    saves.SetLoading(false);
    EXPECT_EQ(Load(light), (Names{"sun", "under the sun"})) << "outside a save the sun and its children load";
}

TEST_F(LevelLoadTest, TheGroupHoldsEveryNodeInCreationOrderWithParentLinks)
{
    // Nodes are listed depth first, each parent ahead of its children: A, B, C, orphan, target.
    // Type 99 makes no node, but its child is still loaded and simply has no parent.
    Load(Level(Node(2, "A", Node(2, "B", Node(2, "C"))) + Node(99, "unknown", Node(2, "orphan")) +
               Node(36, "target")));
    const auto& children = m_group->GetChildren();
    ASSERT_EQ(children.Count(), 5);
    EXPECT_STREQ(children[0]->GetName(), "A");
    EXPECT_EQ(children[0]->GetParent(), m_group.get());
    EXPECT_EQ(children[1]->GetParent(), children[0]);
    EXPECT_EQ(children[2]->GetParent(), children[1]);
    EXPECT_STREQ(children[3]->GetName(), "orphan");
    EXPECT_EQ(children[3]->GetParent(), nullptr) << "under a type no class makes";
    EXPECT_EQ(children[4]->GetType(), 36);
}

TEST_F(LevelLoadTest, TooDeepNestingIsRefused)
{
    std::string nested = Node(2, "bottom");
    // Wraps from the inside out, so the last number is the outermost node. That gives kMaxDepth +
    // 6 levels with "bottom", of which the innermost six must be refused while the outer ones
    // stay.
    for (int i = 0; i < CLevel::kMaxDepth + 5; ++i)
        nested = Node(2, "level" + std::to_string(i), nested);
    const Names names = Load(Level(nested));
    EXPECT_EQ(int(names.size()), CLevel::kMaxDepth);
}

TEST_F(LevelLoadTest, PlacementUnderATransformTurnsAndMovesNodes)
{
    TiXmlDocument document;
    document.Parse(
        Level(Node(2, "p", "",
                   "<Position X=\"100\" Y=\"0\" Z=\"0\"/><Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/>"))
            .c_str());
    // The loader is called directly because the fixture's Load passes a default transform.
    CLevelNodeGroup group("g.xml", 32);
    // A quarter turn about z takes (100, 0, 0) to (0, 100, 0). The checks allow a small error,
    // since the angle and the quaternion are floats.
    const NodeTransform turn{Common::Quaternion::FromAxisAngle(1.5707964f, {0, 0, 1}), {0.0f, 0.0f, 0.0f}};
    CLevel::LoadLevelNodes(&group, *document.FirstChildElement(), turn, -1, -1);
    ASSERT_EQ(group.GetChildren().Count(), 1);
    EXPECT_NEAR(group.GetChildren()[0]->GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(group.GetChildren()[0]->GetPosition().y, 100.0f, 1e-3f);
}

TEST(TilesetTest, TheKeyIsTheComplementOfTheClassId)
{
    // The exact value is pinned because tile nodes name their entry by this key in their GUID
    // element. A different hash would cut existing levels off from their tiles. Null is accepted
    // and gives 0, the same as an empty path.
    EXPECT_EQ(TilesetKey("abc"), 0xCA6598D0u);
    EXPECT_EQ(TilesetKey(""), 0u);
    EXPECT_EQ(TilesetKey(nullptr), 0u);
}

TEST_F(LevelLoadTest, TheFirstTileOfAPathFixesItsAnimationsAndLaterOnesItsOptions)
{
    std::string anims;
    // Even numbers are walks and odd ones idles. Of the 34 only 0 to 31 are kept, which leaves
    // sixteen idles.
    for (int i = 0; i < 34; ++i)
        anims += "<Anim><Path>a" + std::to_string(i) + ".anim</Path><Name>" + (i % 2 ? "idle_" : "walk_") +
                 std::to_string(i) + "</Name></Anim>";
    // The second barrel tile shares the first one's path and so updates its entry instead of
    // adding another. An option it leaves out, such as Activable, keeps its earlier value. The
    // tile with an empty Guid is skipped, leaving two entries: barrel and chair.
    const std::string tiles =
        "<Tile><Guid>1</Guid><Path>props/barrel.model</Path><Attachable>true</Attachable><Anims>" + anims +
        "</Anims><RadiusMultiplier>2.5</RadiusMultiplier><Activable>1</Activable></Tile>"
        "<Tile><Guid>2</Guid><Path>props/barrel.model</Path><Anims><Anim><Path>x</Path><Name>idle</Name></"
        "Anim></Anims>"
        "<RadiusMultiplier>0.5</RadiusMultiplier></Tile>"
        "<Tile><Guid></Guid><Path>props/skipped.model</Path></Tile>"
        "<Tile><Guid>3</Guid><Path>props/chair.model</Path><Attachable>1</Attachable></Tile>";
    // Entries are found by the hash of their path; the Guid text of the tile, here 1, is not the
    // key.
    const uint32_t barrelKey = TilesetKey("props/barrel.model");
    Load(Level(Node(4, "barrel", "", "<GUID>" + std::to_string(barrelKey) + "</GUID><SCALE>2</SCALE>") +
                   Node(4, "nothing", "", "<GUID>77</GUID>"),
               tiles));
    ASSERT_EQ(m_level.GetTilesetCount(), 2);
    const TilesetEntry& barrel = *m_level.FindTilesetEntry(barrelKey);
    EXPECT_EQ(barrel.m_iAnimCount, 32) << "the 33rd and 34th are dropped; the second tile adds none";
    EXPECT_TRUE(barrel.m_bAnimated);
    EXPECT_FALSE(barrel.m_bAttachable) << "only \"1\" is true";
    EXPECT_TRUE(barrel.m_bActivable);
    EXPECT_FLOAT_EQ(barrel.m_fRadiusMultiplier, 0.5f) << "the second tile's value wins";
    EXPECT_TRUE(m_level.FindTilesetEntry(TilesetKey("props/chair.model"))->m_bAttachable);
    EXPECT_EQ(m_level.FindTilesetEntry(TilesetKey("props/skipped.model")), nullptr);

    // The cast is unchecked and relies on type 4 making a tile node.
    auto* tile = static_cast<CLevelNodeTile*>(m_group->GetChildren()[0]);
    EXPECT_EQ(tile->GetTilesetEntry(), &barrel);
    EXPECT_FLOAT_EQ(tile->GetScale(), 2.0f);
    tile->Instantiate(0);
    EXPECT_EQ(tile->GetIdleAnimationCount(), 16) << "odd animations 1..31 are idle";
    // A GUID that matches no entry, here 77, still gives a node, only without an entry.
    EXPECT_EQ(static_cast<CLevelNodeTile*>(m_group->GetChildren()[1])->GetTilesetEntry(), nullptr);

    // WriteXml returns an element the caller has to delete, hence the owning pointer. The key is
    // written as decimal text, in the form it was read.
    std::unique_ptr<TiXmlElement> written(tile->WriteXml({}));
    EXPECT_STREQ(written->FirstChildElement("GUID")->GetText(), std::to_string(barrelKey).c_str());
    EXPECT_EQ(m_level.GetTilesetEntry("props/barrel.model"), &barrel);
    // barrel refers to an entry of this tileset, so it must not be read after the clear.
    m_level.Clear();
    EXPECT_EQ(m_level.GetTilesetCount(), 0);
}

TEST_F(LevelLoadTest, TruncatedAndFlippedDocumentsNeverCrash)
{
    // Even undamaged, the text holds awkward values: 1e39 is too large for a float, the other
    // coordinates are not finite numbers, and the animation is empty.
    const std::string good =
        Level(Node(2, "clan0", Node(4, "t", "", "<GUID>0x10</GUID>") + Node(31, "e", Node(36, "x"))) +
                  Node(30, "p", "", "<Position X=\"1e39\" Y=\"nan\" Z=\"-inf\"/>"),
              "<Tile><Guid>1</Guid><Path>p</Path><Anims><Anim/></Anims></Tile>");
    // The fixed seed makes each run damage the texts in the same way, so a failure can be
    // repeated.
    std::mt19937 random(19);
    for (int round = 0; round < 300; ++round)
    {
        std::string text = good;
        // Odd rounds cut the text to a random length, possibly zero. Even rounds overwrite up to
        // four characters with codes 0 to 127; a 0 also ends the text early, since Load parses it
        // as a C string.
        if (round % 2)
            text.resize(random() % text.size());
        else
            for (int flips = 0; flips < 4; ++flips)
                text[random() % text.size()] = char(random() % 128);
        // The remainder is cast before 1 is taken away, because it is unsigned and 0 - 1 would
        // wrap. The clan is thus -1, 0 or 1.
        Load(text, int32_t(random() % 3) - 1);
        // Whatever loaded hangs together: each parent is the group or an earlier child.
        const auto& children = m_group->GetChildren();
        for (int32_t i = 0; i < children.Count(); ++i)
        {
            const CLevelNode* parent = children[i]->GetParent();
            // A null parent is allowed, as children of a type without a class have none. Otherwise
            // only earlier children are searched, which also checks that no parent is listed after
            // its child.
            bool known = parent == nullptr || parent == m_group.get();
            for (int32_t j = 0; j < i && !known; ++j)
                known = children[j] == parent;
            ASSERT_TRUE(known) << text;
        }
    }
}
