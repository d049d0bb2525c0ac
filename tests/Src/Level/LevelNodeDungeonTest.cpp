// The dungeon node's ground: its kind from the level file's root, the texture set of the
// clan, one ground however often the root is read, and ground files that fail.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Navigation/NavMap.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar;

namespace
{
// Gives each test a temporary data folder that already holds one textured ground file, and a
// current level. The tests then read level text or level files that point at that ground, and
// check what the node made of them.
class LevelNodeDungeonTest : public ::testing::Test
{
protected:
    LevelNodeDungeonTest() : m_guard(m_folder.Path().string())
    {
        // The current level is a global pointer to this fixture's member, so the destructor has to
        // clear it before m_level dies.
        CLevel::SetCurrent(&m_level);
        Gfx::CTexturedGround ground;
        // A width of 400 comes back as 4 grid cells in the first test, so a cell spans 100 units.
        ground.Build(400, 300, 0);
        // One marked cell lets a test tell a grid read from the file from a freshly built one.
        ground.GetGrid()->GetCellAt(2, 1)->m_uFlags = Navigable;
        // Three sets are stored so that a clan number can be told apart from a plain index into
        // them: clan 2 gets no set although index 2 exists.
        for (int i = 0; i < 3; ++i)
            ground.GetTextureSets().Add(Gfx::CTexturedGround::STextureSet{});
        WriteGround(ground, "levels/west_ground.bin");
    }
    ~LevelNodeDungeonTest() override { CLevel::SetCurrent(nullptr); }

    // Returns void because the ASSERT macros return from the function they stand in, which a
    // constructor does not allow. A fatal failure here, called from the fixture's constructor,
    // keeps gtest from running the test body.
    void WriteGround(Gfx::CGround& ground, const std::string& name)
    {
        std::filesystem::create_directories(m_folder.Path() / "levels");
        ZorRenderer::IOSTreamDiskNoPackage out;
        ASSERT_TRUE(out.OpenWrite((m_folder / name).c_str()));
        ZorRenderer::SerializationManager manager;
        ASSERT_TRUE(manager.SerializeRoot(ground, &out));
        // The file must be closed before a node reads it, or the last bytes may still sit in a
        // buffer.
        ASSERT_TRUE(out.Close());
    }

    // Reads the root of the level text into the node.
    static void ReadRoot(CLevelNodeDungeon& node, const std::string& text, int32_t clan, int32_t octree = 3)
    {
        // The document dies when this helper returns, so the node has to take what it needs from
        // the element during the call.
        TiXmlDocument document;
        document.Parse(text.c_str());
        // Text that does not parse to an element stops here, before the null pointer would be
        // dereferenced.
        ASSERT_NE(document.FirstChildElement(), nullptr);
        node.ReadRoot(*document.FirstChildElement(), octree, clan);
    }

    // The folder is declared before the guard because the guard's constructor takes its path.
    // Members die in reverse order, so the guard goes while the folder still exists.
    TestSupport::CTempFolder m_folder;
    TestSupport::CDataFolderGuard m_guard;
    CLevel m_level;
};

// The mere presence of the empty Textures element asks for a textured ground. The text below names
// the same file without it, so the two differ in nothing but the ground's kind.
const std::string kTextured =
    "<Level><Textures/><Ground><Path>levels/west_ground.bin</Path></Ground></Level>";
const std::string kPlain = "<Level><Ground><Path>levels/west_ground.bin</Path></Ground></Level>";
} // namespace

TEST_F(LevelNodeDungeonTest, TexturesAndClanChooseTheGroundAndItsSet)
{
    struct SCase
    {
        int32_t clan;
        int32_t appliedSet;
    };
    // Clans 0 and 1 apply the set of their own number. The other two, -1 and 2, end with -1,
    // meaning no set applied, yet the ground itself still loads.
    for (const SCase c : {SCase{0, 0}, SCase{1, 1}, SCase{-1, -1}, SCase{2, -1}})
    {
        CLevelNodeDungeon node("levels/dungeon_west.xml");
        ReadRoot(node, kTextured, c.clan);
        ASSERT_NE(node.GetGround(), nullptr);
        ASSERT_TRUE(node.GetGround()->IsTextured());
        // The cast is sound because the line above has stopped the test for a ground that is not
        // textured.
        const auto& ground = static_cast<const Gfx::CTexturedGround&>(*node.GetGround());
        EXPECT_EQ(ground.GetAppliedSet(), c.appliedSet) << c.clan;
        EXPECT_EQ(ground.GetTextureSets().Count(), 3);
        EXPECT_EQ(ground.GetOctreeIndex(), 3);
        ASSERT_NE(ground.GetGrid(), nullptr);
        EXPECT_EQ(ground.GetGrid()->GetWidth(), 4);
        EXPECT_TRUE(ground.GetGrid()->GetCellAt(2, 1)->IsNavigable());
    }
}

TEST_F(LevelNodeDungeonTest, NoTexturesGivesAPlainGround)
{
    CLevelNodeDungeon node("levels/dungeon_west.xml");
    EXPECT_EQ(node.GetType(), 32);
    EXPECT_STREQ(node.GetName(), "levels/dungeon_west.xml");
    // A textured payload read as a plain ground does not fit and fails.
    Common::CLogCapture log;
    ReadRoot(node, kPlain, 1);
    EXPECT_EQ(node.GetGround(), nullptr);

    Gfx::CNoGround plain;
    // A file written from a plain ground does load through the same kind of root, which pins the
    // failure above on the payload's kind and not on the missing Textures element.
    plain.Build(200, 200, 0);
    WriteGround(plain, "levels/plain_ground.bin");
    CLevelNodeDungeon other("levels/dungeon_west.xml");
    ReadRoot(other, "<Level><Ground><Path>levels/plain_ground.bin</Path></Ground></Level>", 1);
    ASSERT_NE(other.GetGround(), nullptr);
    EXPECT_FALSE(other.GetGround()->IsTextured());
    EXPECT_EQ(other.GetGround()->GetWallHeight(), 0.0f);
    // This width is in the units given to Build, unlike the grid's width, which counts cells.
    EXPECT_EQ(other.GetGround()->GetWidth(), 200u);
}

TEST_F(LevelNodeDungeonTest, ReadRootTwiceKeepsOneGround)
{
    CLevelNodeDungeon node("levels/dungeon_west.xml");
    ReadRoot(node, kTextured, 1);
    const Gfx::CGround* first = node.GetGround();
    ASSERT_NE(first, nullptr);
    // The second read differs in both kind and clan. The pointer shows that no plain ground
    // replaced the first, and the applied set, still 1, shows that clan 0 was not applied to it
    // either.
    ReadRoot(node, kPlain, 0);
    EXPECT_EQ(node.GetGround(), first);
    EXPECT_EQ(static_cast<const Gfx::CTexturedGround*>(first)->GetAppliedSet(), 1);
    // TakeGround moves ownership out, so the node answers null afterwards and the ground dies with
    // this local.
    const std::unique_ptr<Gfx::CGround> taken = node.TakeGround();
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(node.GetGround(), nullptr);
}

TEST_F(LevelNodeDungeonTest, WithoutGroundPathTheGroundStaysEmpty)
{
    // One text lacks the Ground element, the other has it but without a Path. In both the ground
    // object exists but has no grid, whereas a named file that fails to load leaves no ground
    // object at all.
    for (const std::string& text :
         {std::string("<Level><Textures/></Level>"), std::string("<Level><Textures/><Ground/></Level>")})
    {
        CLevelNodeDungeon node("levels/dungeon_west.xml");
        ReadRoot(node, text, 1);
        ASSERT_NE(node.GetGround(), nullptr);
        EXPECT_TRUE(node.GetGround()->IsTextured());
        EXPECT_EQ(node.GetGround()->GetGrid(), nullptr);
    }
}

TEST_F(LevelNodeDungeonTest, MissingOrDamagedGroundFileLeavesNoGround)
{
    Common::CLogCapture log;
    CLevelNodeDungeon missing("levels/dungeon_west.xml");
    ReadRoot(missing, "<Level><Textures/><Ground><Path>levels/none.bin</Path></Ground></Level>", 1);
    EXPECT_EQ(missing.GetGround(), nullptr);
    // The failure may be reported by the path lookup or by the opening of the file, and either
    // message will do.
    EXPECT_TRUE(log.Contains("Error open file") || log.Contains("GetDataPath failed"));

    const std::string bytes = TestSupport::ReadFile(m_folder / "levels/west_ground.bin");
    // Dropping the last 5 bytes leaves a file that exists and begins correctly, so the failure
    // comes from reading the payload, not from opening it.
    TestSupport::WriteFile(m_folder / "levels/short.bin", bytes.substr(0, bytes.size() - 5));
    CLevelNodeDungeon shortFile("levels/dungeon_west.xml");
    ReadRoot(shortFile, "<Level><Textures/><Ground><Path>levels/short.bin</Path></Ground></Level>", 1);
    EXPECT_EQ(shortFile.GetGround(), nullptr);
}

TEST_F(LevelNodeDungeonTest, LoadPlacesTheGroundWhereTheNodeStands)
{
    TestSupport::WriteFile(m_folder / "levels/dungeon_west.xml", kTextured);
    CLevelNodeDungeon node("levels/dungeon_west.xml");
    const NodeTransform transform =
        MakeTransform({0.0f, 0.0f, 0.70710677f, 0.70710677f}, {6400.0f, 0.0f, 0.0f});
    // Octree 1 and clan 0 are the last two arguments. The placement reaches the ground and its
    // grid as well, so the grid's origin is checked on its own below.
    m_level.Load("levels/dungeon_west.xml", true, transform, &node, 1, 0);
    ASSERT_NE(node.GetGround(), nullptr);
    EXPECT_EQ(node.GetGround()->GetTranslation().x, 6400.0f);
    EXPECT_EQ(node.GetGround()->GetRotation(), transform.m_rotation);
    EXPECT_EQ(node.GetGround()->GetGrid()->GetOrigin().x, 6400.0f);
    EXPECT_EQ(node.GetGround()->GetOctreeIndex(), 1);
}
