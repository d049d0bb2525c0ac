// The world map's scene as Init builds it, and its saved record byte by byte: the name, the
// 48-byte points, the 20-byte travels and the dungeon points, read back alike or refused whole.
#include <gtest/gtest.h>

#include <string>

#include "Src/Database/Sheets/DataSheet_WorldMap.h"
#include "Src/Gfx/CloudLayer.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/WorldMap/WorldMapFixture.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace Gnar;
using WorldMapTest::F32At;
using WorldMapTest::I32At;

namespace
{
// Where the records begin: the 32-byte name, then the count and the buffer id of the points.
constexpr size_t kPoints = 32 + 4 + 8;

// Gives the tests a map in which one point and one travel differ from what generation leaves, so
// that a field written to the wrong place shows up in the bytes.
class WorldMapRecordTest : public WorldMapTest::CWorldMapTest
{
protected:
    void SetUp() override
    {
        CWorldMapTest::SetUp();
        Generate(Layout(2, 1, 3), 31);
        ASSERT_EQ(Map().GetPointCount(), 20);
        // The pointer may be used without a check because the count was asserted to be 20 just
        // above; a fatal failure in SetUp keeps the test body from running.
        WorldMapPoint& point = *Map().FindPoint(4);
        point.state = 3;
        point.timer = 12.5f;
        point.hidden[2] = 1;
        point.raidDungeonId = 3;
        // Four different bytes, so the record also shows their order: 04 03 02 01.
        point.raidDungeonSheetId = 0x01020304;
        Map().StartTravel(1, 7, 4);
        // One step takes the squad off its starting point, so the saved position is the marker's
        // own and not a copy of point 1.
        Map().UpdateTravel(7);
        // Tests that expect no assert count from here.
        m_asserts.Clear();
    }
    // 44 + 20 * 48 = 1004, the offset of the travels' count. It holds for maps of exactly 20
    // points.
    size_t Travels() const { return kPoints + 20 * 48; }
};
} // namespace

TEST_F(WorldMapRecordTest, InitBuildsTheSceneOfTheSheet)
{
    const CWorldMap& map = Map();
    ASSERT_NE(map.GetSheet(), nullptr);
    EXPECT_STREQ(map.GetSheet()->GetName(), "Default.worldmap");
    const ZorRenderer::LOctreeRoot* octree = m_host.m_world.GetOctree(map.GetOctreeIndex());
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(Common::FixedVector3::ToWorld(octree->GetSize()), 8192.0f);
    EXPECT_EQ(octree->GetDepth(), 6);
    EXPECT_EQ(octree->GetOrigin(), Common::FixedVector3{});
    ASSERT_NE(map.GetMapObject(), nullptr);
    EXPECT_STREQ(map.GetMapObject()->GetDesc().m_szModelFile, map.GetSheet()->ModelFile.Get());
    // Object, cloud and light hang in the same octree, the map's own, so that showing or hiding
    // this one octree takes the whole scene with it.
    EXPECT_EQ(map.GetMapObject()->GetDesc().m_iOctree, map.GetOctreeIndex());
    EXPECT_EQ(map.GetMapObject()->GetLink().GetScale(), 0.013f);
    const Gfx::CCloudLayer* cloud = map.GetCloudBorder();
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->m_shader, "CloudBorder.shader");
    EXPECT_EQ(cloud->m_link.GetScale(), 130.0f);
    EXPECT_EQ(cloud->m_colourMask, (Common::Vector4{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(cloud->m_parameters, (Common::Vector4{0.0f, 2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(cloud->m_colour, (Common::Vector3{1.0f, 1.0f, 1.0f})) << "the sample group has no cloud";
    EXPECT_EQ(cloud->m_iOctree, map.GetOctreeIndex());
    const Gfx::CLight* light = map.GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetKind(), Gfx::CLight::kCube);
    EXPECT_EQ(light->GetColour(), (Common::Vector4{1.0f, 0.9f, 0.8f, 1.0f}));
    EXPECT_EQ(light->GetSize(), 24000.0f);
    EXPECT_EQ(light->GetOctree(), map.GetOctreeIndex());
    // The parameter is looked up by name and is null when absent, so this must be asserted before
    // the value is read through the pointer.
    ASSERT_NE(light->FindMaterialVec4("PLIGHTCOLOR"), nullptr);
    EXPECT_EQ(*light->FindMaterialVec4("PLIGHTCOLOR"), (Common::Vector4{0.0f, 0.0f, 0.0f, 0.0f}));
    ASSERT_NE(map.GetBaseGroup(), nullptr);
    EXPECT_STREQ(map.GetBaseGroup()->GetFileName(), "worldmap/worldmap_group");
    EXPECT_EQ(map.GetBaseGroup()->GetType(), 31);
    EXPECT_EQ(map.GetExtraGroup(), nullptr) << "the sample sheet names no extra group";
    // Init builds the scene without showing it.
    EXPECT_FALSE(map.IsShown());
}

TEST_F(WorldMapRecordTest, InitWithoutSheetOrTwice)
{
    CWorldMap bare(World());
    // A null sheet raises the assert and builds nothing: the pointers stay null and the octree
    // index stays -1.
    bare.Init(nullptr);
    EXPECT_TRUE(m_asserts.Contains("WorldMap DataSheet Missing for Scenario"));
    EXPECT_EQ(bare.GetSheet(), nullptr);
    EXPECT_EQ(bare.GetMapObject(), nullptr);
    EXPECT_EQ(bare.GetSurface(), nullptr);
    EXPECT_EQ(bare.GetOctreeIndex(), -1);

    m_asserts.Clear();
    Map().Init(Map().GetSheet());
    // The whole list is compared, so a second Init must raise this one message and no other.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Cloud already created"});
    EXPECT_NE(Map().GetCloudBorder(), nullptr);
    EXPECT_EQ(Map().GetPointCount(), 20) << "the points stay";

    // Clear empties the lists and takes the scene down, so the getters go back to null.
    Map().Clear();
    EXPECT_EQ(Map().GetPointCount(), 0);
    EXPECT_EQ(Map().GetTravelCount(), 0);
    EXPECT_EQ(Map().GetCloudBorder(), nullptr);
    EXPECT_EQ(Map().GetMapObject(), nullptr);
    EXPECT_EQ(Map().GetLight(), nullptr);
    EXPECT_EQ(Map().GetBaseGroup(), nullptr);
}

TEST_F(WorldMapRecordTest, TheRecordHoldsEachFieldAtItsOffset)
{
    const std::string bytes = WorldMapTest::WriteMap(Map());
    // 1004 bytes up to the travels, 12 for their count and buffer id, 20 for the one travel and 20
    // for the five dungeon points: 1056.
    ASSERT_EQ(bytes.size(), Travels() + 12 + 20 + 5 * 4);
    // The name has 16 characters, and zeros fill the rest of its 32 bytes.
    EXPECT_EQ(bytes.substr(0, 32), std::string("Default.worldmap") + std::string(16, '\0'));
    EXPECT_EQ(I32At(bytes, 32), 20);
    for (uint32_t i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        const WorldMapPoint point = Map().GetPoint(i);
        // Point 4, the edited one, begins at 44 + 4 * 48 = 236.
        const size_t at = kPoints + 48 * i;
        EXPECT_EQ(F32At(bytes, at + 0), point.position.x);
        EXPECT_EQ(F32At(bytes, at + 4), point.position.y);
        EXPECT_EQ(F32At(bytes, at + 8), point.position.z);
        EXPECT_EQ(I32At(bytes, at + 12), point.raidType);
        EXPECT_EQ(I32At(bytes, at + 16), point.raidDifficulty);
        EXPECT_EQ(I32At(bytes, at + 20), point.state);
        EXPECT_EQ(uint8_t(bytes[at + 24]), point.raidDungeonId);
        // The dungeon id takes one byte; three zero bytes follow so that the next field starts on
        // a multiple of four.
        EXPECT_EQ(bytes.substr(at + 25, 3), std::string(3, '\0'));
        EXPECT_EQ(I32At(bytes, at + 28), point.raidSheetId);
        EXPECT_EQ(I32At(bytes, at + 32), point.raidDungeonSheetId);
        for (size_t d = 0; d < 5; ++d)
            EXPECT_EQ(uint8_t(bytes[at + 36 + d]), point.hidden[d]);
        // The same filler after the five flags: 36 + 5 = 41, and the timer starts at 44.
        EXPECT_EQ(bytes.substr(at + 41, 3), std::string(3, '\0'));
        EXPECT_EQ(F32At(bytes, at + 44), point.timer);
    }
    const size_t four = kPoints + 48 * 4;
    // The edited point is checked against literal bytes, which fixes the low byte first without
    // help from the reading functions. The length is given because the text holds zeros, at which
    // a plain literal would end.
    EXPECT_EQ(bytes.substr(four + 20, 8), std::string("\x03\x00\x00\x00\x03\x00\x00\x00", 8));
    EXPECT_EQ(bytes.substr(four + 32, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(bytes.substr(four + 36, 5), std::string("\0\0\x01\0\0", 5));
    EXPECT_EQ(F32At(bytes, four + 44), 12.5f);

    EXPECT_EQ(I32At(bytes, Travels()), 1);
    // The record follows its 12-byte head, at 1016, and the dungeon points follow the record at
    // 1036.
    const size_t travel = Travels() + 12;
    const WorldMapSquad squad = Map().GetSquad(7);
    EXPECT_EQ(bytes.substr(travel, 4), std::string("\x07\0\0\0", 4)) << "squad id, then zero filler";
    EXPECT_EQ(F32At(bytes, travel + 4), squad.position.x);
    EXPECT_EQ(F32At(bytes, travel + 8), squad.position.y);
    EXPECT_EQ(F32At(bytes, travel + 12), squad.position.z);
    EXPECT_EQ(I32At(bytes, travel + 16), 4);
    const size_t dungeons = travel + 20;
    const int32_t expected[5] = {0, 0, 1, 0, 0};
    for (size_t d = 0; d < 5; ++d)
        EXPECT_EQ(I32At(bytes, dungeons + 4 * d), expected[d]) << d;
}

TEST_F(WorldMapRecordTest, AMapReadBackSavesTheSameBytesAndRebuildsItsScene)
{
    const std::string bytes = WorldMapTest::WriteMap(Map());
    CWorldMap restored(World());
    ASSERT_TRUE(WorldMapTest::ReadMap(restored, World(), bytes));
    // The record holds the sheet's name and not the sheet, so the same pointer shows that the name
    // was looked up again.
    EXPECT_EQ(restored.GetSheet(), Map().GetSheet());
    EXPECT_NE(restored.GetCloudBorder(), nullptr);
    EXPECT_NE(restored.GetSurface(), nullptr);
    EXPECT_GE(restored.GetOctreeIndex(), 1);
    EXPECT_EQ(restored.GetDungeonPoint(2), 1);
    EXPECT_EQ(restored.GetSquad(7).destination, 4);
    // Saving once more compares the full record, including fields that have no check of their own
    // above.
    EXPECT_EQ(WorldMapTest::WriteMap(restored), bytes);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(WorldMapRecordTest, AMapWithoutSheetSavesAnEmptyNameAndReadsBackWithoutScene)
{
    CWorldMap bare(World());
    const std::string bytes = WorldMapTest::WriteMap(bare);
    // Name, two heads of empty lists and the dungeon points: 32 + 12 + 12 + 20 = 76. The dungeon
    // points are written even when the map has none.
    ASSERT_EQ(bytes.size(), 32u + 12 + 12 + 20);
    EXPECT_EQ(bytes.substr(0, 32), std::string(32, '\0'));
    CWorldMap restored(World());
    ASSERT_TRUE(WorldMapTest::ReadMap(restored, World(), bytes));
    EXPECT_EQ(restored.GetSheet(), nullptr);
    EXPECT_EQ(restored.GetOctreeIndex(), -1);
    EXPECT_EQ(m_asserts.Count(), 0u) << "no sheet was named";

    // A name the sheets do not hold: Init's message, no scene.
    std::string unknown = bytes;
    // Seven letters over zeros, so the name still ends in a zero and is well formed, just unknown.
    unknown.replace(0, 7, "Nowhere");
    CWorldMap named(World());
    // An unknown name does not refuse the record: the read succeeds and only the scene is missing.
    ASSERT_TRUE(WorldMapTest::ReadMap(named, World(), unknown));
    EXPECT_TRUE(m_asserts.Contains("WorldMap DataSheet Missing for Scenario"));
    EXPECT_EQ(named.GetSheet(), nullptr);
}

TEST_F(WorldMapRecordTest, ADamagedRecordIsRefusedWhole)
{
    const std::string good = WorldMapTest::WriteMap(Map());
    std::string many = good;
    // Twenty-six points: six more records, and the count says so.
    many.insert(Travels(), good.substr(kPoints, 6 * 48));
    // The low byte of the count comes first, and 26 fits in it; the other three bytes are zero
    // from the count of 20.
    many[32] = 26;
    std::string unterminated = good;
    // The name fills its 32 bytes and leaves no zero to end it.
    unterminated.replace(0, 32, std::string(32, 'A'));
    std::string negative = good;
    // All bits set read as a count of -1.
    negative.replace(32, 4, "\xff\xff\xff\xff");
    // The loop stops at 1025 travels, one more than 1024. One squad may have several records, so
    // the same call can be repeated.
    for (Map().StartTravel(0, 9, 1); Map().GetTravelCount() <= 1024;)
        Map().StartTravel(0, 9, 1);
    std::string travels = WorldMapTest::WriteMap(Map());
    ASSERT_FALSE(travels.empty());

    // A refused read leaves the map's lists as they were or empty, never a part of what it read.
    Map().Clear();
    Generate(Layout(2, 0, 3), 5);
    const std::string held = WorldMapTest::WriteMap(Map());
    for (const std::string* damaged : {&unterminated, &many, &negative, &travels})
    {
        // The held map is read in again before each attempt, so that every record meets the same
        // full lists, whatever the last refusal left behind.
        ASSERT_TRUE(WorldMapTest::ReadMap(Map(), World(), held));
        EXPECT_FALSE(WorldMapTest::ReadMap(Map(), World(), *damaged));
        const bool empty = Map().GetPointCount() == 0 && Map().GetTravelCount() == 0;
        EXPECT_TRUE(empty || WorldMapTest::WriteMap(Map()) == held);
        // The bad name leaves the held map as it was; the three bad counts leave both lists empty.
        EXPECT_EQ(damaged == &unterminated, !empty) << "a bad name stops the read before the lists";
    }
    EXPECT_TRUE(m_log.Contains("more points than its grid has cells"));
    EXPECT_TRUE(m_log.Contains("too many travels"));
    // A refusal leaves the map usable: the undamaged record can still be read into it.
    ASSERT_TRUE(WorldMapTest::ReadMap(Map(), World(), good));
    EXPECT_EQ(WorldMapTest::WriteMap(Map()), good);
}
