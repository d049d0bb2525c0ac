// The rooms of a player dungeon's level: a room node is built at once and unpaid on the cell its
// corner stands on, turned as the node is, under the node's zone id, with its room actor made
// from the node; a node naming no registered prefab is its own prefab; a node off the grid
// builds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/HallProp.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Request/Build/RoomFootprint.h"
#include "Src/Request/BuildOrderFixture.h"
#include "Src/SaveManager/SaveManager.h"
#include "Support/EconomyStock.h"

using namespace Gnar;
using SessionTest::CTestHost;

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kOriginX = 7;
constexpr int32_t kOriginY = 7;
constexpr int32_t kZoneId = 7;

// 15 x 15 rock with an open row at y 2, three rows above the doors of the test room whose
// middle cell is (7, 7).
std::string RockWithOpenRow()
{
    std::string text;
    for (int y = 0; y < 15; ++y)
        text += std::string(15, y == 2 ? '.' : '#') + "\n";
    return text;
}

class PlayerDungeonLevelRoomTest : public BuildTest::CBuildOrderTest
{
protected:
    void SetUp() override
    {
        CBuildOrderTest::SetUp();
        // The world's own player dungeon takes the orders, not the fixture's stand-in.
        SetBuildOrderDungeonFinder(nullptr);
        m_pDungeon = dynamic_cast<CActorPlayerDungeon*>(World().GetDungeon(kDungeon));
        ASSERT_NE(m_pDungeon, nullptr);
        auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos, "kitchen.room");
        prefab->SetRegistrationName("kitchen.room");
        prefab->SetRoomType(4);
        m_pPrefab = prefab.get();
        m_level.GetRoomPrefabs().Append(prefab.release());
        ResetGrid();
        TestSupport::SetStock(m_pDungeon->GetEconomy(), ItemMaterial, 1000);
    }

    // A copy of the registered prefab, as the level loader places it, renamed.
    std::unique_ptr<CLevelNodeRoom> PrefabNode()
    {
        auto node = std::make_unique<CLevelNodeRoom>(*m_pPrefab, -1, CLevelNodeRoom::kType);
        node->SetName("west_kitchen");
        node->SetZoneId(kZoneId);
        return node;
    }
    // Dungeon 1's grid becomes the rock with the open row; the level's zones up to kZoneId + 6
    // exist, as a level's zone ids name zones of its grid.
    void ResetGrid()
    {
        SetGrid(RockWithOpenRow());
        while (Grid().GetZoneCount() <= kZoneId + 6)
            Grid().AddZone();
    }
    // The node turned against the grid, its corner on the origin cell's corner.
    void Place(CLevelNodeRoom& node, const Common::Quaternion& turn, int32_t x = kOriginX,
               int32_t y = kOriginY)
    {
        const Common::Quaternion rotation = Grid().GetOrientation().Multiply(turn);
        const Common::Vector3 centre = Grid().CellToPosition(x, y).ToVector3();
        node.SetRotation(rotation);
        node.SetPosition(centre + rotation.RotateVector({-50.0f, -50.0f, 0.0f}));
    }
    // The node joins the dungeon's level, as the level loader hangs it, and is built.
    CLevelNodeRoom* Add(std::unique_ptr<CLevelNodeRoom> node, bool flag)
    {
        CLevelNodeRoom* placed = node.release();
        placed->SetParent(m_pDungeon->GetLevelNode());
        m_pDungeon->GetLevelNode()->AddChild(placed);
        m_pDungeon->AddLevelRoom(placed, Grid().GetOrientation(), flag);
        return placed;
    }
    // The cells, as "x,y", of the zone and of the Wall cells.
    std::set<std::string> CellsOfZone(int16_t zone)
    {
        std::set<std::string> cells;
        for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
            if (Grid().GetCell(i)->m_iZone == zone)
                cells.insert(Name(Grid().GetCell(i)->m_iX, Grid().GetCell(i)->m_iY));
        return cells;
    }
    std::set<std::string> WallCells()
    {
        std::set<std::string> cells;
        for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
            if (Grid().GetCell(i)->HasFlags(Wall))
                cells.insert(Name(Grid().GetCell(i)->m_iX, Grid().GetCell(i)->m_iY));
        return cells;
    }
    // The grid cells of footprint offsets from the origin under a room angle.
    static std::set<std::string> Turned(int32_t angle,
                                        const std::vector<std::pair<int32_t, int32_t>>& offsets)
    {
        std::set<std::string> cells;
        for (const auto& [dx, dy] : offsets)
        {
            int32_t x = 0;
            int32_t y = 0;
            EXPECT_TRUE(CRoomFootprint::RotateOffset(angle, kOriginX, kOriginY, dx, dy, x, y));
            cells.insert(Name(x, y));
        }
        return cells;
    }
    int32_t NavigableCount()
    {
        int32_t count = 0;
        for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
            count += Grid().GetCell(i)->IsNavigable() ? 1 : 0;
        return count;
    }
    static Common::Quaternion Turn(float degrees)
    {
        return Common::Quaternion::FromAxisAngle(degrees * kPi / 180.0f, {0, 0, 1});
    }
    static std::string Name(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

    CActorPlayerDungeon* m_pDungeon = nullptr;
    CLevelNodeRoom* m_pPrefab = nullptr;
};

// The test room's floor cells ('b') and its one wall cell ('c'), from its middle cell.
const std::vector<std::pair<int32_t, int32_t>> kFloor = {{-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {1, 1}};
const std::vector<std::pair<int32_t, int32_t>> kWall = {{0, 1}};

TEST_F(PlayerDungeonLevelRoomTest, ARoomNodeIsBuiltUnpaidAtItsCellTurnedAsTheNodeIs)
{
    const CDataSheet_Room* sheet = GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room");
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(sheet->Price, 0) << "a paid order would have cost Material";
    struct Case
    {
        Common::Quaternion turn;
        int32_t roomAngle;
    };
    // A quarter turn given about the down axis, or as the negated quaternion, is the same turn.
    const Common::Quaternion quarter = Turn(90.0f);
    int32_t rooms = 0;
    for (const Case c :
         {Case{Turn(0.0f), 0}, Case{quarter, 270}, Case{Turn(180.0f), 180}, Case{Turn(270.0f), 90},
          Case{Common::Quaternion::FromAxisAngle(kPi / 2.0f, {0, 0, -1}), 90},
          Case{{-quarter.x, -quarter.y, -quarter.z, -quarter.w}, 270}})
    {
        SCOPED_TRACE(rooms);
        ResetGrid();
        const int32_t material = m_pDungeon->GetEconomy().GetMaterial();
        // Each case under its own zone id: the rooms of the earlier cases stay in the dungeon.
        const int16_t zone = int16_t(kZoneId + rooms);
        std::unique_ptr<CLevelNodeRoom> node = PrefabNode();
        node->SetZoneId(zone);
        Place(*node, c.turn);
        m_host.m_log.clear();
        const CLevelNodeRoom* placed = Add(std::move(node), false);

        EXPECT_EQ(m_pDungeon->GetEconomy().GetMaterial(), material);
        EXPECT_EQ(m_pDungeon->GetBuildRequests().Count(), 0);
        const std::set<std::string> floor = Turned(c.roomAngle, kFloor);
        EXPECT_EQ(CellsOfZone(zone), floor);
        EXPECT_EQ(WallCells(), Turned(c.roomAngle, kWall));
        EXPECT_EQ(NavigableCount(), 15 + 5) << "the open row and the floor; no vestibule without the flag";
        for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
            if (Grid().GetCell(i)->m_iZone == zone)
            {
                EXPECT_EQ(Grid().GetCell(i)->m_uFlags & BuildMask, 0)
                    << "the finished order's marks are cleared";
            }
        ASSERT_EQ(m_pDungeon->GetRoomCount(), ++rooms);
        const CActorRoom* room = m_pDungeon->GetRoom(uint16_t(zone));
        ASSERT_NE(room, nullptr) << "the room takes the node's zone id";
        EXPECT_EQ(room->GetLevelNode(), placed) << "the room actor is the node's";
        EXPECT_EQ(room->GetSheetName(), "kitchen.room") << "the sheet of the prefab it was copied from";
        EXPECT_EQ(room->GetRoomType(), 4);
        EXPECT_EQ(m_host.Names("Room::Activate"), std::vector<std::string>{"Room::Activate"});
    }
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(PlayerDungeonLevelRoomTest, TheFlagDigsTheVestibulesOfClosedGatewaysAtOnce)
{
    std::unique_ptr<CLevelNodeRoom> node = PrefabNode();
    Place(*node, Turn(0.0f));
    const int32_t props = m_pDungeon->GetHallProps().Count();
    Add(std::move(node), true);
    // The middle door (7, 6) leads up to the open row: the hall from it to (7, 3) is dug.
    for (int32_t y = 3; y <= 6; ++y)
        EXPECT_TRUE(At(kOriginX, y)->IsNavigable()) << y;
    EXPECT_EQ(m_pDungeon->GetBuildRequests().Count(), 0) << "the hall is built, not ordered";
    EXPECT_EQ(m_pDungeon->GetHallProps().Count(), props + 2) << "the vestibule's two lights";
    EXPECT_NE(m_pDungeon->GetRoom(kZoneId), nullptr);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(PlayerDungeonLevelRoomTest, ANodeWithoutZoneIdGetsANewZone)
{
    std::unique_ptr<CLevelNodeRoom> node = PrefabNode();
    node->SetZoneId(CLevelNodeRoom::kNoZone);
    Place(*node, Turn(0.0f));
    const int16_t zone = int16_t(Grid().GetZoneCount());
    Add(std::move(node), false);
    EXPECT_EQ(Grid().GetZoneCount(), zone + 1);
    EXPECT_NE(m_pDungeon->GetRoom(uint16_t(zone)), nullptr);
    EXPECT_EQ(CellsOfZone(zone), Turned(0, kFloor));
}

TEST_F(PlayerDungeonLevelRoomTest, ANodeOfNoRegisteredPrefabIsItsOwnPrefab)
{
    // A room node read from its own file: 2 x 1 cells of floor, no gateway.
    std::unique_ptr<CLevelNodeRoom> node = RoomTest::MakePrefab(
        "<Version>0</Version><Size X=\"2\" Y=\"1\" /><GroundData>bb</GroundData>", "rooms/shrine.xml");
    node->SetName("shrine");
    node->SetZoneId(kZoneId);
    Place(*node, Turn(0.0f));
    const CLevelNodeRoom* placed = Add(std::move(node), false);
    EXPECT_EQ(CellsOfZone(kZoneId), Turned(0, {{-1, 0}, {0, 0}}));
    EXPECT_TRUE(WallCells().empty());
    const CActorRoom* room = m_pDungeon->GetRoom(kZoneId);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetLevelNode(), placed);
    EXPECT_EQ(room->GetSheetName(), "") << "no room sheet is named shrine";
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Room not referenced in DataSheet"});
}

TEST_F(PlayerDungeonLevelRoomTest, ANodeOffTheGridBuildsNothing)
{
    std::unique_ptr<CLevelNodeRoom> node = PrefabNode();
    Place(*node, Turn(0.0f), -3, 4);
    const int32_t zones = Grid().GetZoneCount();
    Add(std::move(node), true);
    EXPECT_EQ(m_pDungeon->GetRoomCount(), 0);
    EXPECT_EQ(Grid().GetZoneCount(), zones);
    EXPECT_TRUE(CellsOfZone(kZoneId).empty());
    EXPECT_TRUE(WallCells().empty());
    EXPECT_EQ(m_asserts.Count(), 0u);
}
} // namespace

namespace
{
// The west dungeon's level with a kitchen node whose middle cell is (6, 16), in the rock left
// of the level's open hall: its east gateway is closed by the rock at (9, 16), its north one
// finds no open ground.
constexpr int32_t kKitchenX = 6;
constexpr int32_t kKitchenY = 16;
const char* const kKitchenNode = R"(
            <LevelNode Type="28">
                <Name>west_shrine</Name>
                <Position X="600" Y="1600" Z="0" />
                <Orientation X="0" Y="0" Z="0" W="1" />
                <Visible>true</Visible>
                <FileName>rooms/kitchen.xml</FileName>
            </LevelNode>)";

class LevelRoomsTest : public DungeonTest::CDungeonLevelTest
{
protected:
    LevelRoomsTest()
    {
        const std::string path = m_folder.DataPath("levels/dungeon_west.xml");
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t objects = text.find("<Objects>");
        EXPECT_NE(objects, std::string::npos);
        text.insert(objects + std::strlen("<Objects>"), kKitchenNode);
        std::ofstream(path, std::ios::trunc) << text;
        m_level.RegisterAll();
        m_restoredHost.m_pSheets = &m_manager;
        m_restoredHost.m_pLevel = &m_level;
        m_restoredHost.m_bLoadingSave = true;
        m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
    }
    ~LevelRoomsTest() override { m_pRestored.reset(); }

    CActorPlayerDungeon& West(CActorSession& world)
    {
        auto* dungeon = dynamic_cast<CActorPlayerDungeon*>(world.GetDungeon(1));
        EXPECT_NE(dungeon, nullptr);
        return *dungeon;
    }
    static const CNavCell& CellOf(const CActorPlayerDungeon& dungeon, int32_t dx, int32_t dy)
    {
        return *dungeon.GetGrid()->GetCellAt(kKitchenX + dx, kKitchenY + dy);
    }

    CTestHost m_restoredHost{5};
    std::unique_ptr<CActorSession> m_pRestored;
};

TEST_F(LevelRoomsTest, ADungeonBuildsItsLevelsRoomsAtSetUpBeforeItsHallProps)
{
    ASSERT_GE(m_level.FindRoomIndex("kitchen.room"), 0);
    InitWorld();
    CActorPlayerDungeon& west = West(World());
    CDungeonEconomy fresh(&World());
    fresh.Init(1, west.GetStyle());
    EXPECT_EQ(west.GetEconomy().GetMaterial(), fresh.GetMaterial()) << "the level's rooms are not paid";
    EXPECT_EQ(west.GetBuildRequests().Count(), 0);
    ASSERT_EQ(west.GetRoomCount(), 1);
    const int16_t zone = CellOf(west, 0, 0).m_iZone;
    const CActorRoom* room = west.GetRoom(uint16_t(zone));
    ASSERT_NE(room, nullptr);
    const CLevelNode* node = nullptr;
    for (const CLevelNode* child : west.GetLevelNode()->GetChildren())
        if (child->GetType() == CLevelNodeRoom::kType)
            node = child;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(room->GetLevelNode(), node) << "the room actor is made from the level's node";
    EXPECT_EQ(room->GetSheetName(), "kitchen.room");
    EXPECT_EQ(room->GetRoomType(), static_cast<const CLevelNodeRoom*>(node)->GetRoomType());
    // Placed in the dungeon: the kitchen's points are tied to the cells under them, the last
    // first: its two users at (50, 150) and (150, 150) from the node's corner (the corner of its
    // middle cell), its worker's place at (-50, -50), its entry at (50, -50) and its two
    // breakable spots at (50, 50) and (150, 50).
    const Common::TArray<InterestPointLink>& links =
        static_cast<const CLevelNodeRoom*>(node)->GetInterestLinks();
    auto cell = [&](int32_t dx, int32_t dy) { return west.GetGrid()->GetCellIndex(CellOf(west, dx, dy)); };
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {InterestUser, cell(1, 1)},         {InterestUser, cell(0, 1)},
        {InterestWork, cell(-1, -1)},       {InterestActivation, cell(0, -1)},
        {InterestDeactivation, cell(1, 0)}, {InterestDeactivation, cell(0, 0)}};
    std::vector<std::pair<int32_t, int32_t>> linked;
    for (const InterestPointLink& link : links)
        linked.emplace_back(link.m_iInterest, link.m_iCell);
    EXPECT_EQ(linked, expected);
    EXPECT_TRUE(CellOf(west, 0, 0).IsNavigable());
    EXPECT_TRUE(CellOf(west, -2, 1).HasFlags(Wall)) << "the kitchen's 'c' cells";
    // The east gateway's vestibule is dug to the open hall at x 10 and lit by the style's
    // vestibule light, which the dungeon had collected before its level was placed.
    EXPECT_TRUE(CellOf(west, 3, 0).IsNavigable());
    EXPECT_FALSE(CellOf(west, 0, -3).IsNavigable()) << "the north gateway has no vestibule";
    for (const std::string& message : m_asserts.Messages())
        EXPECT_EQ(message.find("No datasheet for vestibule lights!"), std::string::npos);
    // The vestibule's two lights first, then the level's own hall props, registered last.
    const Common::TArray<CHallProp*>& props = west.GetHallProps();
    ASSERT_EQ(props.Count(), 4);
    EXPECT_STRNE(props[0]->GetNode()->GetName(), "torch_hall_01");
    EXPECT_STRNE(props[1]->GetNode()->GetName(), "torch_vestibule_01");
    EXPECT_STREQ(props[2]->GetNode()->GetName(), "torch_hall_01");
    EXPECT_STREQ(props[3]->GetNode()->GetName(), "torch_vestibule_01");
}

TEST_F(LevelRoomsTest, ARestoredDungeonRebuildsItsLevelsRoomsOnItsGridOnly)
{
    InitWorld();
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    ASSERT_TRUE(CSaveManager::SaveSession(World(), &out));
    out.SwitchToReading();
    std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
    out.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));

    CSaveManager saves;
    saves.SetLoading(true);
    bool read = false;
    m_restoredHost.m_fnReadSave = [&](CActorSession& world)
    {
        ZorRenderer::IOSTreamExistingMemory in(bytes.data(), static_cast<uint32_t>(bytes.size()), false,
                                               true);
        read = CSaveManager::SaveSession(world, &in);
    };
    m_pRestored->Init(Scenario(), 1, false);
    saves.SetLoading(false);
    ASSERT_TRUE(read);
    // The level's room prefabs register again under the names they were registered by.
    EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages()[0] : "");
    const CActorPlayerDungeon& saved = West(World());
    const CActorPlayerDungeon& restored = West(*m_pRestored);
    // The kitchen's cells are built again as they were, without a room actor of the level's
    // (the save brings its rooms) and without digging its vestibule again: the grid comes
    // back as it was saved.
    for (int32_t dy = -2; dy <= 1; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
        {
            if (dx == 2 && dy >= -1)
                continue; // the east doors, dug with the vestibule
            constexpr uint16_t kBuilt = Navigable | Wall;
            EXPECT_EQ(CellOf(restored, dx, dy).m_uFlags & kBuilt, CellOf(saved, dx, dy).m_uFlags & kBuilt)
                << dx << "," << dy;
        }
    EXPECT_TRUE(CellOf(restored, 0, 0).IsNavigable());
    ASSERT_EQ(saved.GetRoomCount(), 1);
    EXPECT_EQ(restored.GetRoomCount(), 1);
    EXPECT_EQ(CellOf(restored, 3, 0).m_uFlags, CellOf(saved, 3, 0).m_uFlags);
}
} // namespace
