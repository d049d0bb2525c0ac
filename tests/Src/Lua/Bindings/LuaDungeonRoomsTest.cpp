// The script functions of rooms, build restrictions and grids on the world of the script host's
// functions: room allowances with their notice, room counts, the exit cell and the grid's size,
// the restriction of one room or of a band, the watched cell, zone navigability and the central
// zone's fog of war.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
using Cells = std::vector<std::pair<int, int>>;

class LuaDungeonRoomsTest : public LuaTest::CLuaWorldTest
{
protected:
    // The base must set up the host and its Lua state first. The notices are cleared last, so that
    // a test sees only those of its own calls.
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        DefineJoin();
        m_host.m_kNotices.clear();
    }
    // Picks the room notices out of all that the host was sent, as pairs of room type and id in
    // the order of sending.
    std::vector<std::pair<int32_t, int16_t>> RoomNotices() const
    {
        std::vector<std::pair<int32_t, int16_t>> found;
        for (const auto& sent : m_host.m_kNotices)
            if (sent.m_iNotice == NoticeRoomTypeAllowed)
                found.push_back({sent.m_iValue, sent.m_iId});
        return found;
    }
    // Builds each room from the same room file at cell (2, 4); the type is given apart from the
    // file. The activity is set before the dungeon takes the room in under the id.
    CActorRoom* AddRoom(uint16_t id, int32_t type, bool active,
                        std::initializer_list<TestSupport::SInterest> at = {})
    {
        CActorRoom* room = TestSupport::MakeTestRoomAt(World(), kDungeon, "kitchen.room", type,
                                                       Grid().CellToPosition(2, 4), at);
        room->SetActive(active);
        Dungeon().AddRoom(room, id);
        return room;
    }
    // The cells that carry BuildRestriction, row by row.
    Cells Restricted()
    {
        // Filled row by row, the same order as Block, so the two lists can be compared directly.
        Cells cells;
        for (int32_t y = 0; y < Grid().GetHeight(); ++y)
            for (int32_t x = 0; x < Grid().GetWidth(); ++x)
                if (At(x, y)->HasFlags(BuildRestriction))
                    cells.push_back({x, y});
        return cells;
    }
    // The expected rectangle; both ends count, so Block(1, 3, 4, 8) is 3 by 5 cells.
    static Cells Block(int x0, int x1, int y0, int y1)
    {
        Cells cells;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                cells.push_back({x, y});
        return cells;
    }
    std::string Cell(int32_t x, int32_t y) { return std::to_string(Index(x, y)); }
};

TEST_F(LuaDungeonRoomsTest, AllowedRoomTypesTellTheLocalPlayerWithTheirType)
{
    CActorCrafter& crafter = *Dungeon().GetCrafter();
    // Allowed beforehand in code, so that the withdrawal has something to take away.
    crafter.SetRoomAllowed(12, true);
    Lua("dkAllowRoom(1, 12, false)");
    EXPECT_FALSE(crafter.IsRoomAllowed(12));
    EXPECT_TRUE(RoomNotices().empty()) << "a withdrawal sends nothing";
    Lua("dkAllowRoom(1, 12, true)");
    EXPECT_TRUE(crafter.IsRoomAllowed(12));
    // -1 is no room type but stands for the entry without a type, which has a flag of its own in
    // the crafter.
    Lua("dkAllowRoom(1, -1, false)");
    EXPECT_FALSE(crafter.IsTypelessEntryAllowed());
    // The 1 counts as true and takes effect, but as it is no boolean the call also leaves the one
    // message checked below.
    Lua("dkAllowRoom(1, -1, 1)");
    EXPECT_TRUE(crafter.IsTypelessEntryAllowed()) << "any value but nil and false is true";
    // Two notices for four calls: the grants of 12 and of -1, none for the withdrawals.
    EXPECT_EQ(RoomNotices(), (std::vector<std::pair<int32_t, int16_t>>{{12, 0}, {-1, 0}}));
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"dkAllowRoom: Bad Arguments, expecting 3 arguments"});

    // Another player's dungeon changes without a notice here; types outside the table change
    // nothing at all.
    m_asserts.Clear();
    m_host.m_kNotices.clear();
    Lua("dkAllowRoom(2, 7, true)");
    EXPECT_TRUE(World().GetPlayerDungeon(2)->GetCrafter()->IsRoomAllowed(7));
    // Types past either end, 19 and -2, are dropped without a message, while -1 just above was
    // accepted.
    Lua("dkAllowRoom(1, 19, true)");
    Lua("dkAllowRoom(1, -2, true)");
    EXPECT_TRUE(RoomNotices().empty());
    EXPECT_EQ(m_asserts.Count(), 0u);
    // Dungeon 0 is the central zone and belongs to no player, so it has no crafter to change.
    Lua("dkAllowRoom(0, 3, true)");
    Lua("dkAllowRoom(1, 3)");
    EXPECT_EQ(
        m_asserts.Messages(),
        (std::vector<std::string>{"Specified ID does not correpond to a player dungeon! Imminent crash!",
                                  "dkAllowRoom: Bad Arguments, expecting 3 arguments"}));
    EXPECT_FALSE(crafter.IsRoomAllowed(3)) << "a missing boolean reads false";
}

TEST_F(LuaDungeonRoomsTest, RoomsAreCountedBuiltOrNotAndActiveByType)
{
    // J joins the results with commas, so a single comparison covers several calls.
    EXPECT_EQ(Lua("J(dkCountRooms(1), dkHasActiveRoomType(1, 4))"), "0,false");
    CActorRoom* kitchen = AddRoom(3, 4, false);
    AddRoom(4, 9, true);
    // Both rooms count although the kitchen is inactive, but only type 9 has an active room. The
    // dungeon 1.9 is cut to 1.
    EXPECT_EQ(
        Lua("J(dkCountRooms(1), dkCountRooms(1.9), dkHasActiveRoomType(1, 4), dkHasActiveRoomType(1, 9))"),
        "2,2,false,true");
    kitchen->SetActive(true);
    // An unknown type such as 99 is simply false, without a message, as the count below confirms.
    EXPECT_EQ(Lua("J(dkHasActiveRoomType(1, 4), dkHasActiveRoomType(1, 5), dkHasActiveRoomType(1, 99))"),
              "true,false,false");
    // Dungeon 2 has none of the rooms added to dungeon 1.
    EXPECT_EQ(Lua("J(dkCountRooms(2), dkHasActiveRoomType(2, 4))"), "0,false");
    EXPECT_EQ(m_asserts.Count(), 0u);
    EXPECT_EQ(Lua("J(dkCountRooms(0), dkHasActiveRoomType(0, 4), dkHasActiveRoomType(1))"), "0,false,false");
    // One message for each of the three calls: two for the dungeon without a player and one for
    // the missing type.
    EXPECT_EQ(m_asserts.Count(), 3u);
    EXPECT_TRUE(m_asserts.Contains("dkHasActiveRoomType: Bad Arguments"));
}

TEST_F(LuaDungeonRoomsTest, TheGridGivesItsSizeAndTheGatewayItsExitCell)
{
    EXPECT_EQ(Lua("J(dkGetDungeonDim(1))"), "15,15");
    // The central zone's size is read from its grid instead of written down, so the test holds for
    // any map.
    const CNavMap& central = *World().GetDungeon(0)->GetGrid();
    EXPECT_EQ(Lua("J(dkGetDungeonDim(0.9))"),
              std::to_string(central.GetWidth()) + "," + std::to_string(central.GetHeight()));
    // Without a gateway the answer is 0, which is also a cell number, and no message tells the two
    // apart.
    EXPECT_EQ(Lua("dkGetExitCell(1, 0)"), "0") << "no gateway yet";
    // The activation cell (3, 5) differs from the room's place at (2, 4), so the test shows which
    // of them is the exit.
    AddRoom(5, 14, true, {{InterestActivation, Index(3, 5)}});
    Dungeon().SetGatewayRoom(5);
    // A second argument of 256 gives the same cell as 0, and 1.8 is cut to dungeon 1.
    EXPECT_EQ(Lua("J(dkGetExitCell(1, 0), dkGetExitCell(1.8, 256))"), Cell(3, 5) + "," + Cell(3, 5));
    EXPECT_EQ(m_asserts.Count(), 0u);
    // Two zeros, not one value: a script that takes width and height still gets both for a bad
    // dungeon.
    EXPECT_EQ(Lua("J(dkGetDungeonDim(9))"), "0,0");
    EXPECT_EQ(Lua("dkGetExitCell(9, 0)"), "0");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"TArray Index out of range", "TArray Index out of range"}));
}

TEST_F(LuaDungeonRoomsTest, ARestrictionNamesOneRoomPlaceOrMarksABandOfThreeCells)
{
    CDungeonScenario& scenario = *Dungeon().GetScenario();
    // With a room type the third argument is the angle and the fourth the cell.
    Lua("dkSetBuildRestriction(1, 4, 90, " + Cell(3, 5) + ")");
    EXPECT_EQ(scenario.GetRestrictedRoom(), 4);
    EXPECT_EQ(scenario.GetRestrictedCell(), Index(3, 5));
    EXPECT_EQ(scenario.GetRestrictedAngle(), 90);
    EXPECT_NE(scenario.GetRestrictionDecal(), nullptr) << "the kitchen's footprint shows there";
    // Naming a room and its place puts no flag on the grid; only a band does that.
    EXPECT_TRUE(Restricted().empty());
    // Any angle a script gives turns the decal.
    Lua("dkSetBuildRestriction(1, 4, -3e9, " + Cell(3, 5) + ")");
    // -3000000000 is below the range of 32 bits and ends up as its lowest value, which the decal
    // must still accept.
    EXPECT_EQ(scenario.GetRestrictedAngle(), INT32_MIN);
    EXPECT_NE(scenario.GetRestrictionDecal(), nullptr);

    // A band down one column: that column and the columns beside it.
    Lua("dkSetBuildRestriction(1, -1, " + Cell(2, 8) + ", " + Cell(2, 4) + ")");
    EXPECT_EQ(scenario.GetRestrictedRoom(), -1);
    // With -1 for the room both arguments are cells, the band's two ends, and the second end is
    // kept in the field that otherwise holds the angle.
    EXPECT_EQ(scenario.GetRestrictedCell(), Index(2, 8));
    EXPECT_EQ(scenario.GetRestrictedAngle(), Index(2, 4));
    // Column 2 widened by one on each side gives 1 to 3. The rows run from 4 to 8 though the
    // higher end was given first, and the ends themselves are not widened.
    EXPECT_EQ(Restricted(), Block(1, 3, 4, 8));
    // Removed, the restriction is forgotten; the band's flags stay.
    Lua("dkRemoveBuildRestriction(1)");
    EXPECT_EQ(scenario.GetRestrictedRoom(), -1);
    EXPECT_EQ(scenario.GetRestrictedCell(), -1);
    EXPECT_EQ(scenario.GetRestrictedAngle(), -1);
    // A script that wants the cells free again cannot rely on the removal, which is why the test
    // clears the flags itself before the next band.
    EXPECT_EQ(Restricted(), Block(1, 3, 4, 8));

    // A band along a row: that row and the rows above and below it.
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 15; ++x)
            Grid().ClearCellFlags(BuildRestriction, x, y);
    Lua("dkSetBuildRestriction(1.9, -1, " + Cell(6, 4) + ", " + Cell(2, 4) + ")");
    // The same rule turned round: row 4 widens to rows 3 to 5, while the columns stay 2 to 6.
    EXPECT_EQ(Restricted(), Block(2, 6, 3, 5));
    Lua("dkRemoveBuildRestriction(1)");
    // A second removal finds nothing to forget and gives no message.
    Lua("dkRemoveBuildRestriction(1)");
    EXPECT_EQ(Restricted(), Block(2, 6, 3, 5));
    EXPECT_EQ(m_asserts.Count(), 0u);

    // Room types outside the table, dungeons of no player and a band off the grid.
    Lua("dkSetBuildRestriction(1, 19, 0, " + Cell(3, 5) + ")");
    Lua("dkSetBuildRestriction(1, -2, 0, " + Cell(3, 5) + ")");
    // Neither 19 nor -2 has been stored: the values are still the -1 left by the removal.
    EXPECT_EQ(scenario.GetRestrictedRoom(), -1);
    EXPECT_EQ(scenario.GetRestrictedCell(), -1);
    Lua("dkSetBuildRestriction(0, 4, 0, 1)");
    Lua("dkRemoveBuildRestriction(0)");
    // The grid has 15 by 15 = 225 cells, so 99999 is far outside. The call gives a message and
    // marks nothing, as the unchanged block shows.
    Lua("dkSetBuildRestriction(1, -1, 5, 99999)");
    EXPECT_EQ(Restricted(), Block(2, 6, 3, 5));
    EXPECT_TRUE(m_asserts.Contains("Specified ID does not correpond to a player dungeon! Imminent crash!"));
    EXPECT_TRUE(m_asserts.Contains("index out of range"));
}

TEST_F(LuaDungeonRoomsTest, AWatchedCellKeepsItsOwnerFilterUntilItIsSwitchedOff)
{
    const std::string cell = Cell(3, 5);
    // The first number is the dungeon whose grid does the watching, the second the owner whose
    // characters count.
    Lua("dkSetWaitForCell(1, 2, " + cell + ", true)");
    EXPECT_EQ(Grid().GetWatchedCell(), Index(3, 5));
    EXPECT_EQ(Grid().GetWatchedOwner(), 2) << "only dungeon 2's characters";
    Lua("dkSetWaitForCell(1, -1, " + cell + ", true)");
    EXPECT_EQ(Grid().GetWatchedOwner(), -1) << "every character";
    Lua("dkSetWaitForCell(1.6, 2.9, " + cell + ", true)");
    EXPECT_EQ(Grid().GetWatchedOwner(), 2) << "truncated";
    Lua("dkSetWaitForCell(1, 2, " + cell + ", false)");
    // Switching off sets both cell and owner to 0, whatever the call names. The owner then reads
    // 0, not the -1 that stands for every character.
    EXPECT_EQ(Grid().GetWatchedCell(), 0);
    EXPECT_EQ(Grid().GetWatchedOwner(), 0);
    // Any dungeon of the world has a grid to watch.
    Lua("dkSetWaitForCell(0, 1, 7, true)");
    EXPECT_EQ(World().GetDungeon(0)->GetGrid()->GetWatchedCell(), 7);
    EXPECT_EQ(m_asserts.Count(), 0u);
    Lua("dkSetWaitForCell(9, 1, 7, true)");
    Lua("dkSetWaitForCell(1, 1, 7)");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"TArray Index out of range", "dkSetWaitForCell: Bad arguments"}));
    // The incomplete call gives its message but still goes through as a switch-off, so cell 7 is
    // not watched.
    EXPECT_EQ(Grid().GetWatchedCell(), 0) << "the missing enable reads false";
}

TEST_F(LuaDungeonRoomsTest, ZonesOpenAndCloseByIndex)
{
    // The test works on zone 0, so the grid must have at least one.
    ASSERT_GE(Grid().GetZoneCount(), 1);
    CNavZone& zone = *Grid().GetZone(0);
    Lua("dkSetZoneNavigable(1, 0, false)");
    EXPECT_FALSE(zone.m_bOpen);
    Lua("dkSetZoneNavigable(1, 0, true)");
    EXPECT_TRUE(zone.m_bOpen);
    EXPECT_EQ(m_asserts.Count(), 0u);
    // The zone count is one past the last index, and -1 lies before the first: the two nearest
    // wrong indices.
    Lua("dkSetZoneNavigable(1, " + std::to_string(Grid().GetZoneCount()) + ", false)");
    Lua("dkSetZoneNavigable(1, -1, false)");
    Lua("dkSetZoneNavigable(1, 0, 'no')");
    // Zone 0 is still open after the three bad calls.
    EXPECT_TRUE(zone.m_bOpen);
    EXPECT_TRUE(m_asserts.Contains("dkSetZoneNavigable: Bad Arguments"));
}

TEST_F(LuaDungeonRoomsTest, TheFogOfWarIsAskedOfTheCentralZoneOnlyAndItsLocalTeamsRecord)
{
    // A cast to a reference throws if dungeon 0 is not the central zone, so the test cannot go on
    // with a wrong type.
    auto& central = dynamic_cast<CActorCentralZone&>(*World().GetDungeon(0));
    const CNavMap& grid = *central.GetGrid();
    // The number comes from the central grid, since the fixture's Cell counts by the player
    // dungeon's grid.
    const std::string cell = std::to_string(grid.GetCellIndex(*grid.GetCellAt(3, 3)));
    // The world made a record for the local team: all of it starts in fog.
    CPlayerFogOfWar* fog = central.FindFogOfWar(World().GetLocalTeam());
    ASSERT_NE(fog, nullptr);
    ASSERT_TRUE(central.IsFogOfWarCreated());
    // 256 answers just as 0 does: here the dungeon number behaves as if cut to its lowest byte.
    EXPECT_EQ(Lua("J(dkIsInFogOfWar(0, " + cell + "), dkIsInFogOfWar(256, " + cell + "))"), "true,true");
    const Common::Vector3 centre = grid.CellToPosition(3, 3).ToVector3();
    fog->AddCircle(centre.x, centre.y, 3000.0f);
    // The circle is added first and the rebuild finished after it, before the script asks again.
    fog->FinishRebuild();
    EXPECT_EQ(Lua("J(dkIsInFogOfWar(0, " + cell + "), dkIsInFogOfWar(256, " + cell + "))"), "false,false");
    EXPECT_EQ(m_asserts.Count(), 0u);
    // A player's dungeon has no fog to ask about: the answer is false, with a message.
    EXPECT_EQ(Lua("dkIsInFogOfWar(1, " + cell + ")"), "false");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Call this method only in Central dungeon!!"});

    // A local team without a record: its message, and in fog.
    m_asserts.Clear();
    // The fixture's dungeon is the local player's, so its new team becomes the local team, and the
    // central zone holds no record for 77.
    Dungeon().SetTeam(77);
    // The missing record counts as fog, the opposite of the false given for a wrong dungeon.
    EXPECT_EQ(Lua("dkIsInFogOfWar(0, " + cell + ")"), "true");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"No fog of war??"});
}
} // namespace
