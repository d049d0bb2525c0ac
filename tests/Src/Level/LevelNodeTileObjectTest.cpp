// Tiles and their render objects: the description made from the entry, the animations
// registered from the second on, the link that follows the tile, and doors whose link hides.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDoor.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/TilesetEntry.h"

using namespace Gnar;

namespace
{
// Holds the level whose tileset entries the nodes look up by GUID. It is current for the whole
// life of a test, and is cleared before m_level is destroyed.
class LevelNodeTileObjectTest : public ::testing::Test
{
protected:
    LevelNodeTileObjectTest() { CLevel::SetCurrent(&m_level); }
    ~LevelNodeTileObjectTest() override { CLevel::SetCurrent(nullptr); }

    // Asking twice for the same path gives the same entry, so a test can set up the entry first
    // and then take its key from here.
    std::string Guid(const char* path) { return std::to_string(m_level.GetTilesetEntry(path)->m_uKey); }

    // The elements belong to the document, so it is returned by value and each test keeps it in a
    // named variable while a node is built from it.
    static TiXmlDocument Parse(const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and can't be used in
        // a function that returns one.
        EXPECT_NE(document.FirstChildElement(), nullptr) << text;
        return document;
    }

    CLevel m_level;
};
} // namespace

TEST_F(LevelNodeTileObjectTest, InstantiateMakesTheObjectOfTheEntry)
{
    // The entry has to be filled in before Instantiate, which takes the flags, the radius and the
    // animations from it to describe the object.
    TilesetEntry* entry = m_level.GetTilesetEntry("props/brazier.model");
    entry->m_bAnimated = true;
    entry->m_bAttachable = true;
    entry->m_bTeamColour = true;
    entry->m_fRadiusMultiplier = 2.5f;
    // The first animation serves as the skeleton file and is not registered, so "burn" is missing
    // from the names expected below. Of the three registered ones, idle_a and idle_b count as idle
    // and flicker does not, which gives 2.
    entry->AddAnim("props/brazier_burn.anim", "burn");
    entry->AddAnim("props/brazier_idle.anim", "idle_a");
    entry->AddAnim("props/brazier_flicker.anim", "flicker");
    entry->AddAnim("props/brazier_idle2.anim", "idle_b");
    const TiXmlDocument document =
        Parse("<LevelNode Type=\"4\"><Position X=\"150\" Y=\"250\" Z=\"0\"/><GUID>" +
              Guid("props/brazier.model") + "</GUID><SCALE>1.5</SCALE></LevelNode>");
    CLevelNodeTile tile(*document.FirstChildElement(), 4);
    EXPECT_EQ(tile.GetObject(), nullptr) << "nothing shown before instantiation";
    tile.Instantiate(3);
    const Gfx::CObject* object = tile.GetObject();
    ASSERT_NE(object, nullptr);
    const Gfx::CObjectDesc& desc = object->GetDesc();
    EXPECT_STREQ(desc.m_szName, "undefined");
    EXPECT_STREQ(desc.m_szModelFile, "props/brazier.model");
    EXPECT_STREQ(desc.m_szSkeletonFile, "props/brazier_burn.anim");
    EXPECT_TRUE(desc.m_bAnimated);
    EXPECT_EQ(desc.m_iOctree, 3);
    EXPECT_TRUE(desc.m_bTeamPainter);
    EXPECT_FALSE(object->HasActiveLook());
    EXPECT_EQ(desc.m_fRadiusMultiplier, 2.5f);
    EXPECT_TRUE(desc.m_bPropsPainter) << "an attachable tile's nodes are its own";
    EXPECT_FALSE(desc.m_bAttachable) << "it carries, it does not hang";
    EXPECT_EQ(object->GetAnimationNames(), (std::vector<std::string>{"idle_a", "flicker", "idle_b"}));
    EXPECT_EQ(tile.GetIdleAnimationCount(), 2);
    EXPECT_EQ(object->GetLink().GetScale(), 1.5f);
    // Both sides are in fixed point, so the position can be compared exactly.
    EXPECT_EQ(object->GetLink().GetPosition(), Common::FixedVector3::FromVector3({150.0f, 250.0f, 0.0f}));

    // A second instantiation keeps the object and counts nothing again.
    tile.Instantiate(3);
    EXPECT_EQ(tile.GetObject(), object);
    EXPECT_EQ(tile.GetIdleAnimationCount(), 2);
}

TEST_F(LevelNodeTileObjectTest, TheLinkFollowsTheTile)
{
    const TiXmlDocument document =
        Parse("<LevelNode Type=\"4\"><GUID>" + Guid("props/chest.model") + "</GUID></LevelNode>");
    CLevelNodeTile tile(*document.FirstChildElement(), 4);
    // Hiding the tile before it has an object must work on the tile's own flag, because there is
    // no link to hide yet.
    tile.SetVisible(false);
    EXPECT_FALSE(tile.IsVisible());
    tile.Instantiate(0);
    // The reference points into the tile's object, so it can be used only as long as the tile
    // keeps that object.
    ZorRenderer::Link& link = tile.GetObject()->GetLink();
    tile.SetPosition({300.0f, 0.0f, 10.0f});
    EXPECT_EQ(link.GetPosition(), Common::FixedVector3::FromVector3({300.0f, 0.0f, 10.0f}));
    // 0.70710677 is the sine and cosine of 45 degrees: a quarter turn about Z. The comparison is
    // exact, so the link must receive the value as given.
    const Common::Quaternion turned{0.0f, 0.0f, 0.70710677f, 0.70710677f};
    tile.SetRotation(turned);
    EXPECT_EQ(link.GetRotation(), turned);
    tile.SetScale(0.5f);
    EXPECT_EQ(link.GetScale(), 0.5f);
    EXPECT_EQ(tile.GetScale(), 0.5f);
    tile.SetVisible(false);
    // The link stores the opposite sense: hidden is true when the tile is not visible.
    EXPECT_TRUE(link.IsHidden());
    tile.SetVisible(true);
    EXPECT_FALSE(link.IsHidden());
}

TEST_F(LevelNodeTileObjectTest, TileWithoutEntryShowsNothing)
{
    // The fresh level has no entry for this GUID. Instantiation must then pass without making an
    // object, and the visible flag must still work with no link behind it.
    const TiXmlDocument document = Parse("<LevelNode Type=\"4\"><GUID>12345</GUID></LevelNode>");
    CLevelNodeTile tile(*document.FirstChildElement(), 4);
    tile.Instantiate(0);
    EXPECT_EQ(tile.GetObject(), nullptr);
    tile.SetVisible(false);
    EXPECT_FALSE(tile.IsVisible());
}

TEST_F(LevelNodeTileObjectTest, ADoorsModelIsHiddenAndACopyGetsItsOwn)
{
    // Visible is true in the XML, so the hidden link checked below comes from instantiating the
    // door and not from the file.
    const TiXmlDocument document = Parse("<LevelNode Type=\"25\"><Visible>true</Visible><GUID>" +
                                         Guid("props/door.model") + "</GUID></LevelNode>");
    CLevelNodeDoor door(*document.FirstChildElement(), 25);
    door.Instantiate(0);
    ASSERT_NE(door.GetObject(), nullptr);
    EXPECT_TRUE(door.GetObject()->GetLink().IsHidden());

    // Cloning into octree 1 instantiates the copy as well. It needs an object of its own,
    // described with octree 1 where the source has 0.
    std::unique_ptr<CLevelNode> copy(CLevel::CloneLevelNode(door, 1));
    auto* copied = dynamic_cast<CLevelNodeDoor*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->GetObject(), nullptr);
    EXPECT_NE(copied->GetObject(), door.GetObject());
    EXPECT_TRUE(copied->GetObject()->GetLink().IsHidden());
    EXPECT_EQ(copied->GetObject()->GetDesc().m_iOctree, 1);

    // With octree -1 the copy is not instantiated, and so it has no object.
    std::unique_ptr<CLevelNode> unplaced(CLevel::CloneLevelNode(door, -1));
    EXPECT_EQ(static_cast<CLevelNodeTile*>(unplaced.get())->GetObject(), nullptr);
}
