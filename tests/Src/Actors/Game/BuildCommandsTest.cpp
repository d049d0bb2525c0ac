// The hall and room orders as every peer executes them from a turn's bytes: an order that fits
// commits once, an overlapping order of the same turn and records with cells, angles, steps or
// rooms the world does not have commit nothing, and the orders made from placed requests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/CommandWorldFixture.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Gfx/Ground.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Src/Request/BuildOrderFixture.h"
#include "Src/Request/RoomFixture.h"
#include "Support/EconomyStock.h"

using namespace Gnar;

namespace
{
// Executes hall and room orders as turns of net commands in a small world whose cells are drawn as
// text. Run takes the commands of one turn, and the orders reach a fake dungeon through a finder
// callback, while the cells belong to dungeon 1 of the world. A commit leaves its mark in the
// request list, the Material stock, the cell flags and the host's scripts; the tests compare these
// to tell one commit from none. The grid has to be set before any cell index is computed, because
// an index depends on the grid's width.
constexpr int8_t kDungeon = 1;

// width x height rock; open cells where open(x, y).
template <typename F> std::string RockGrid(int width, int height, F open)
{
    // Each y gives one line ended by a newline, with x running along it. A 3 x 2 grid open at x 1
    // becomes "#.#" twice.
    std::string text;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            text += open(x, y) ? '.' : '#';
        text += '\n';
    }
    return text;
}

// Joins the command world to a fake dungeon and a level of its own. The finder callback and the
// current level both refer to members of this fixture, so they are valid only between SetUp and
// TearDown.
class BuildCommandsTest : public SessionTest::CCommandWorldTest
{
protected:
    void SetUp() override
    {
        StartCommandWorld();
        // Only dungeon 1 is answered; for another number, such as the 0 and 9 in the bad records,
        // the finder gives null.
        SetBuildOrderDungeonFinder([this](CActorSession*, int8_t dungeon)
                                   { return dungeon == kDungeon ? &m_orders : nullptr; });
        CLevel::SetCurrent(&m_level);
        m_orders.m_crafter.SetSession(m_pWorld);
        m_orders.m_crafter.Init(kDungeon, 0);
        auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos, "kitchen.room");
        prefab->SetRoomType(4);
        // release() ends the smart pointer's hold, so the list takes the raw pointer. This is the
        // only prefab added, which makes 0 the one room index that the orders can use.
        m_level.GetRoomPrefabs().Append(prefab.release());
        // The economy is replaced first, then initialised, then stocked; assigning it later would
        // throw away the stock.
        m_orders.m_economy = CDungeonEconomy(m_pWorld);
        m_orders.m_economy.Init(kDungeon, 0);
        TestSupport::SetStock(m_orders.m_economy, ItemMaterial, 1000);
        // Scripts and assertions recorded during the setup are dropped, so that the tests can
        // compare the whole lists and not just search them.
        m_host.m_kScripts.clear();
        m_asserts.Clear();
    }
    void TearDown() override
    {
        // The request list is emptied before m_owned, so no entry is left pointing at something
        // already released. The world goes last, in the base class, because the crafter and the
        // economy were set up with it.
        m_orders.m_aRequests.RemoveAll();
        m_orders.m_owned.clear();
        SetBuildOrderDungeonFinder(nullptr);
        CLevel::SetCurrent(nullptr);
        CCommandWorldTest::TearDown();
    }

    // Dungeon 1's ground and grid become the text's cells.
    void SetGrid(const std::string& text)
    {
        TestSupport::SAsciiCellMap map;
        ASSERT_TRUE(TestSupport::ReadAsciiCellMap(text, map));
        Gfx::CGround& ground = *m_pWorld->GetDungeon(kDungeon)->GetGround();
        // The ground measures 100 units a cell, so 15 columns give 1500. It is built before the
        // copy below, which goes by flat index and so relies on the grid being as wide as the
        // text.
        ASSERT_TRUE(ground.Build(uint32_t(map.m_iWidth) * 100, uint32_t(map.m_iHeight) * 100,
                                 ground.GetOctreeIndex()));
        for (int32_t i = 0; i < int32_t(map.m_cells.size()); ++i)
        {
            Grid().GetCell(i)->m_uFlags = map.m_cells[size_t(i)].m_uFlags;
            Grid().GetCell(i)->m_uTileType = map.m_cells[size_t(i)].m_uTileType;
        }
        // Wall distances follow from the cells, so they are worked out once, after the last cell
        // is written.
        Grid().UpdateWallDistance(0, map.m_iWidth, 0, map.m_iHeight);
    }
    CNavMap& Grid() { return *m_pWorld->GetDungeon(kDungeon)->GetGrid(); }
    CNavCell* At(int32_t x, int32_t y) { return Grid().GetCellAt(x, y); }
    // Cells are numbered row by row: (7, 4) is 67 on the 15-wide room grid, and (4, 8) is 324 on
    // the 40-wide hall grid.
    int32_t Index(int32_t x, int32_t y) { return x + y * Grid().GetWidth(); }
    int32_t Material() const { return m_orders.m_economy.GetMaterial(); }
    int32_t Price() { return GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room")->Price; }

    // Open ground on row 2 of 15 x 15 rock: a room at 0 degrees fits on the origins of row 4 (its
    // gateway and exit line reach up to row 0).
    void RoomGrid()
    {
        SetGrid(RockGrid(15, 15, [](int x, int y) { return y == 2 && x >= 1 && x <= 13; }));
    }
    // 40 x 20 rock with an open room at x 0..3, y 5..12: a hall from (4, 8) runs along +x.
    void HallGrid()
    {
        SetGrid(RockGrid(40, 20, [](int x, int y) { return x <= 3 && y >= 5 && y <= 12; }));
    }

    BuildTest::CFakeOrderDungeon m_orders;
    CLevel m_level;
};

// The script names the dungeon and then the room type, the 4 given to the prefab in SetUp. A hall
// has no room type and reports -1.
const std::string kRoomOrdered = "Script:DeliverNoticeRoomOrdered(1,4)";
const std::string kHallOrdered = "Script:DeliverNoticeRoomOrdered(1,-1)";

TEST_F(BuildCommandsTest, OfTwoOverlappingRoomOrdersOfOneTurnOnlyTheFirstCommits)
{
    RoomGrid();
    const int32_t material = Material();
    const CNetCommandRoomBuildRequest first({1, Index(7, 4), 0, 0});
    const CNetCommandRoomBuildRequest second({1, Index(8, 4), 0, 0});
    // Both orders run in one turn with origins one cell apart. The second has to be tested against
    // the cells that the first has just claimed, not against the grid as it was when the turn
    // began.
    Run({&first, &second});
    EXPECT_EQ(Material(), material - Price());
    EXPECT_TRUE(At(6, 4)->HasFlags(BuildRoomValidated));
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{kRoomOrdered});
    // The room and its vestibule hall.
    ASSERT_EQ(m_orders.m_aRequests.Count(), 2);
    // The vestibule hall is stored ahead of its room, so the room is at index 1.
    const auto* room = dynamic_cast<const CRoomBuildRequest*>(m_orders.m_aRequests[1]);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetOriginCell(), At(7, 4));
}

TEST_F(BuildCommandsTest, RoomOrdersOutsideTheGridTheTurnsOrTheRoomsCommitNothing)
{
    RoomGrid();
    const int32_t cells = Grid().GetCellCount();
    // The fields are dungeon, origin cell, angle and room index. The grid has 225 cells, so -1 and
    // 225 lie just outside both ends of the range 0 to 224.
    const CNetCommandRoomBuildRequestData bad[] = {
        {1, -1, 0, 0},          {1, cells, 0, 0},        {1, Index(7, 3), 45, 0}, {1, Index(7, 3), -90, 0},
        {1, Index(7, 3), 0, 1}, {1, Index(7, 3), 0, -1}, {0, Index(7, 3), 0, 0},  {9, Index(7, 3), 0, 0},
        {1, Index(7, 8), 0, 0}, // no door reaches open ground
    };
    const int32_t material = Material();
    for (const CNetCommandRoomBuildRequestData& data : bad)
    {
        // Each record gets a turn of its own, so none can be refused merely for overlapping
        // another. The checks after the loop cover all the turns together, and a single commit
        // would show up in them.
        const CNetCommandRoomBuildRequest command(data);
        Run({&command});
    }
    EXPECT_EQ(Material(), material);
    EXPECT_EQ(m_orders.m_aRequests.Count(), 0);
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{});
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(BuildCommandsTest, ARoomOrderNeedsTheMaterialAndKeepsToTheRestriction)
{
    RoomGrid();
    // One unit below the price is the highest stock that still has to be refused.
    TestSupport::SetStock(m_orders.m_economy, ItemMaterial, Price() - 1);
    const CNetCommandRoomBuildRequest fits({1, Index(7, 4), 0, 0});
    Run({&fits});
    EXPECT_EQ(m_orders.m_aRequests.Count(), 0) << "too little Material";
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{});

    // The new stock covers the price, so the next refusal can only come from the restriction.
    TestSupport::SetStock(m_orders.m_economy, ItemMaterial, Material() + 1000);
    m_orders.m_scenario.SetBuildRestriction(0, Index(7, 9), 90);
    Run({&fits});
    EXPECT_EQ(m_orders.m_aRequests.Count(), 0) << "placeable, but not the restricted cell";
    const CNetCommandRoomBuildRequest restricted({1, Index(7, 9), 90, 0});
    Run({&restricted});
    // The list still starts from SetUp, so a single entry also shows that the two refused runs
    // sent no script.
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{kRoomOrdered});
}

TEST_F(BuildCommandsTest, OfTwoEqualHallOrdersOfOneTurnOnlyTheFirstCommits)
{
    HallGrid();
    // The fields are dungeon, start cell, end cell and the step in x and y. From (4, 8) to (20, 8)
    // the step is 1, 0.
    const CNetCommandHallBuildRequest hall({1, Index(4, 8), Index(20, 8), 1, 0});
    Run({&hall, &hall});
    ASSERT_EQ(m_orders.m_aRequests.Count(), 1);
    EXPECT_EQ(m_orders.m_aRequests[0]->GetStartCell(), At(4, 8));
    EXPECT_EQ(m_orders.m_aRequests[0]->GetEndCell(), At(20, 8));
    // Cell (12, 8) lies halfway between the ends, so its flag shows that the hall's run was marked
    // and not just its end cells.
    EXPECT_TRUE(At(12, 8)->HasFlags(BuildHallValidated));
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{kHallOrdered});
}

TEST_F(BuildCommandsTest, HallOrdersWithBadCellsOrStepsCommitNothing)
{
    HallGrid();
    const int32_t cells = Grid().GetCellCount();
    // The 40 x 20 grid has 800 cells, so -1 and 800 are just out of range for either end. A step
    // has to be one cell along one axis and lead towards the end cell, which rules out 2, the
    // diagonal, a zero step and -1.
    const CNetCommandHallBuildRequestData bad[] = {
        {1, -1, Index(20, 8), 1, 0},          {1, cells, Index(20, 8), 1, 0},
        {1, Index(4, 8), -1, 1, 0},           {1, Index(4, 8), cells, 1, 0},
        {1, Index(4, 8), Index(20, 8), 2, 0}, {1, Index(4, 8), Index(20, 8), 1, 1},
        {1, Index(4, 8), Index(20, 8), 0, 0}, {1, Index(4, 8), Index(20, 8), -1, 0},   // end behind the start
        {0, Index(4, 8), Index(20, 8), 1, 0}, {1, Index(10, 15), Index(20, 15), 1, 0}, // start in the rock
    };
    for (const CNetCommandHallBuildRequestData& data : bad)
    {
        const CNetCommandHallBuildRequest command(data);
        Run({&command});
    }
    EXPECT_EQ(m_orders.m_aRequests.Count(), 0);
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{});
    EXPECT_FALSE(At(12, 8)->HasFlags(BuildHallValidated));
}

TEST_F(BuildCommandsTest, OrdersAreMadeFromThePlacedHallAndRoom)
{
    HallGrid();
    CHallBuildRequest hall(m_pWorld);
    hall.SetStartCell(kDungeon, At(4, 8));
    hall.SetEndCell(kDungeon, At(20, 8));
    // The order takes its step from the placed cells: x grows from 4 to 20 and y stays at 8,
    // giving 1, 0. No turn is run here; only the order's fields are checked.
    const CNetCommandHallBuildRequest fromHall(hall);
    EXPECT_EQ(fromHall.m_kData.m_uDungeon, 1);
    EXPECT_EQ(fromHall.m_kData.m_iStartCell, Index(4, 8));
    EXPECT_EQ(fromHall.m_kData.m_iEndCell, Index(20, 8));
    EXPECT_EQ(fromHall.m_kData.m_iDirectionX, 1);
    EXPECT_EQ(fromHall.m_kData.m_iDirectionY, 0);
    EXPECT_EQ(fromHall.m_iType, 10);

    CRoomBuildRequest room(m_pWorld, kDungeon, int32_t(180), int32_t(0));
    // Cell (5, 6) becomes index 245 on this 40-wide grid, that is 5 + 6 x 40.
    room.SetOriginCell(At(5, 6));
    const CNetCommandRoomBuildRequest fromRoom(room);
    EXPECT_EQ(fromRoom.m_kData.m_uDungeon, 1);
    EXPECT_EQ(fromRoom.m_kData.m_iOriginCell, Index(5, 6));
    EXPECT_EQ(fromRoom.m_kData.m_iAngle, 180);
    EXPECT_EQ(fromRoom.m_kData.m_iRoomIndex, 0);
    EXPECT_EQ(fromRoom.m_iType, 11);
}
} // namespace
