// The script functions of navigation on the room-build fixture's dungeon grid: flags, distances,
// cells and units around a cell, free cells, zones, their owners and zone paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Random.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Lua/Bindings/LuaBadCalls.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Navigation/NavZone.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// Runs the navigation functions on an open grid and compares their results, written as text, with
// cells computed on the C++ side. Tests shape the grid first, by clearing flags, adding zones or
// placing units, and then call the function. Since messages are recorded for the whole test,
// checks that expect an exact list either come after silent calls or clear it first.
class LuaNavMapTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        // The grid has 15 by 15 cells, so 224 is the last valid index and 225 the first one
        // outside.
        SetOpenGrid(15);
        DefineJoin();
    }
    std::string C(int32_t x, int32_t y) { return std::to_string(Index(x, y)); }
    // Cells x 1..3 of rows 1..3 become zone 1 (centre (2, 2)), x 4..6 of rows 1..3 zone 2
    // (centre (5, 2)); the rest stays zone 0.
    void MakeZones()
    {
        CNavMap& grid = Grid();
        for (int32_t zone = 1; zone <= 2; ++zone)
        {
            // Zone 0 exists from the start, so the first zone added gets number 1. The loops below
            // depend on that numbering.
            EXPECT_EQ(grid.AddZone(), zone);
            // For zone 2 this runs from 3 * 2 - 2 = 4 to 6. The cells go through SetCellZone
            // instead of a plain write to m_iZone, because the neighbour test needs the two zones
            // linked.
            for (int32_t x = 3 * zone - 2; x <= 3 * zone; ++x)
                for (int32_t y = 1; y <= 3; ++y)
                    grid.SetCellZone(*At(x, y), int16_t(zone));
            grid.GetZone(zone)->m_iCentreCell = Index(3 * zone - 1, 2);
        }
    }
    // Units may belong to different dungeons but are all placed in kDungeon. A failed spawn is
    // reported here and null returned, so callers assert on the pointer before they use it.
    CActorCharacter* Spawn(int8_t parent, int32_t x, int32_t y)
    {
        CActorCharacter* unit = World().SpawnCharacter(parent, Index(x, y), "Imp.character", kDungeon, 0, 0);
        EXPECT_NE(unit, nullptr);
        return unit;
    }
    // Words drawn from the shared generator since its position was at before (fewer than 624).
    int32_t Draws() const { return m_pSession->GetRandom().GetIndex(); }
    int32_t DrawsSince(int32_t before) const
    {
        // Adding 624 before the remainder covers an index that wrapped: from 620 to 3 gives (3 -
        // 620 + 624) % 624 = 7. A full round of 624 draws would read as 0.
        return (m_pSession->GetRandom().GetIndex() - before + 624) % 624;
    }
};

TEST_F(LuaNavMapTest, NavigableCellsAndFlags)
{
    // Cell 0 is never navigable, whatever its flags.
    Grid().GetCell(0)->m_uFlags = Navigable;
    At(4, 4)->m_uFlags = 0;
    struct Case
    {
        std::string expression;
        std::string expected;
    };
    // The index -3 is simply not navigable and shows no message, and numbers written as strings
    // are accepted.
    const Case cases[] = {
        {"dkIsNavigable(1, 0)", "false"},
        {"dkIsNavigable(1, -3)", "false"},
        {"dkIsNavigable(1, " + C(2, 2) + ")", "true"},
        {"dkIsNavigable(1, " + C(4, 4) + ")", "false"},
        {"dkIsNavigable('1', '" + C(2, 2) + "')", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lua(c.expression), c.expected) << c.expression;
    EXPECT_TRUE(m_asserts.Messages().empty());

    // Only the low 16 bits are set or cleared.
    Run("dkSetNavMapFlag(1, " + C(3, 3) + ", 65536 + 256 + 2)");
    // The open cell had Navigable alone; 256 adds Obstructed and 2 adds Wall, while 65536 lies
    // above the 16 bits and leaves no trace.
    EXPECT_EQ(At(3, 3)->m_uFlags, Navigable | Obstructed | Wall);
    Run("dkRemoveNavMapFlag(1, " + C(3, 3) + ", 65536 + 3)");
    // The 3 takes away Navigable and Wall together, and Obstructed stays because it is not in the
    // mask.
    EXPECT_EQ(At(3, 3)->m_uFlags, Obstructed);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaNavMapTest, DistancesAreOfGridCoordinatesInWorldUnits)
{
    // Cell 0 is (0, 0), so this is a triangle with sides 3 and 4: five cells of 100 units each,
    // 500 in all.
    const std::string far = C(3, 4);
    EXPECT_EQ(Lua("dkGetDistBetweenCells(1, 0, 1, " + far + ")"), "500");
    EXPECT_EQ(Lua("dkGetDistBetweenCells(1, " + far + ", 1, 0)"), "500");
    // The single-precision square root, not the double one.
    EXPECT_EQ(Lua("dkGetDistBetweenCells(1, 0, 1, " + C(1, 1) + ") == math.sqrt(20000)"), "false");
    // The expected number also passes through Lua, so both sides are turned into text in the same
    // way.
    EXPECT_EQ(Lua("dkGetDistBetweenCells(1, 0, 1, " + C(1, 1) + ")"), Lua("141.42135620117"));
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_EQ(Lua("dkGetDistBetweenCells(1, 0, 1, 100000)"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"index out of range"});
}

TEST_F(LuaNavMapTest, CellsInRangeAreTheSquareWithoutTheCell)
{
    struct Case
    {
        int32_t x, y, range;
        std::vector<std::pair<int32_t, int32_t>> cells;
    };
    // The range counts in whole cells of 100: 150 reaches one step, 99 none and 100 exactly one.
    // At the corner, the cells beyond the edge are left out.
    const Case cases[] = {
        {5, 5, 150, {{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 6}, {6, 4}, {6, 5}, {6, 6}}},
        {5, 5, 99, {}},
        {0, 0, 100, {{0, 1}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        std::string expected;
        for (const auto& [x, y] : c.cells)
            expected += (expected.empty() ? "" : ",") + C(x, y);
        // The order is checked too: x in the outer loop and y in the inner one.
        EXPECT_EQ(Lua("T(dkGetCellsInRange(1, " + C(c.x, c.y) + ", " + std::to_string(c.range) + "))"),
                  expected)
            << c.x << "," << c.y << " range " << c.range;
    }
}

TEST_F(LuaNavMapTest, AvailableCellsLookTwoFourAndSixStepsAway)
{
    // This is the cell six steps to the left of (7, 7), so that direction can give only two cells
    // instead of three.
    At(1, 7)->m_uFlags = 0;
    struct Case
    {
        int32_t wanted;
        std::string expected;
    };
    // With 3 wanted, the cell and the two on the left are enough. With 4 wanted, 3 is still too
    // few, so the whole right side is added and six come back. With 7 wanted, six are too few and
    // the next direction makes nine. The result may therefore be longer than asked.
    const Case cases[] = {
        // The count is compared before each direction: one cell, then all of a direction.
        {1, C(7, 7)},
        {2, C(7, 7) + "," + C(5, 7) + "," + C(3, 7)},
        {3, C(7, 7) + "," + C(5, 7) + "," + C(3, 7)},
        {4, C(7, 7) + "," + C(5, 7) + "," + C(3, 7) + "," + C(9, 7) + "," + C(11, 7) + "," + C(13, 7)},
        {7, C(7, 7) + "," + C(5, 7) + "," + C(3, 7) + "," + C(9, 7) + "," + C(11, 7) + "," + C(13, 7) + "," +
                C(7, 5) + "," + C(7, 3) + "," + C(7, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lua("T(dkGetAvailableCellsForPos(1, " + C(7, 7) + ", " + std::to_string(c.wanted) + "))"),
                  c.expected)
            << c.wanted;
    At(7, 7)->m_uFlags = 0;
    // A blocked starting cell gives an empty list, even though free cells lie around it.
    EXPECT_EQ(Lua("#dkGetAvailableCellsForPos(1, " + C(7, 7) + ", 3)"), "0");
}

TEST_F(LuaNavMapTest, DiagonalCellsAreFilledUpToFourWithTheCell)
{
    At(6, 6)->m_uFlags = 0;
    At(8, 6)->m_uFlags = 0;
    // Two diagonals are free, so the cell itself is added twice to make four.
    EXPECT_EQ(Lua("T(dkGetAvailableCellDiag(1, " + C(7, 7) + "))"),
              C(8, 8) + "," + C(6, 8) + "," + C(7, 7) + "," + C(7, 7));
    At(6, 8)->m_uFlags = 0;
    At(8, 8)->m_uFlags = 0;
    EXPECT_TRUE(m_asserts.Messages().empty());
    // The cell is still navigable but is not used on its own: the filling needs at least one free
    // diagonal.
    EXPECT_EQ(Lua("#dkGetAvailableCellDiag(1, " + C(7, 7) + ")"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"No valid cells"});
}

TEST_F(LuaNavMapTest, HallCentreIsTheLastRoomyNeighbour)
{
    SetGrid(LeftBlockGrid());
    // (3, 6) lies in the middle of the open block, (1, 3) in its corner.
    ASSERT_GE(At(3, 6)->m_uWallDistance, 2);
    // Both checks guard the choice of cells: with a wall distance of 2 or more a cell is its own
    // centre, and below that the neighbours are searched.
    ASSERT_LT(At(1, 3)->m_uWallDistance, 2);
    EXPECT_EQ(Lua("dkGetHallCenterCell(1, " + C(3, 6) + ")"), C(3, 6));
    // Repeats the search by hand. There is no break, so a later roomy neighbour replaces an
    // earlier one, with x in the outer loop; the cell itself remains if none qualifies.
    std::string expected = C(1, 3);
    for (int32_t x = 0; x <= 2; ++x)
        for (int32_t y = 2; y <= 4; ++y)
            if ((x != 1 || y != 3) && At(x, y)->m_uWallDistance >= 2)
                expected = C(x, y);
    EXPECT_EQ(Lua("dkGetHallCenterCell(1, " + C(1, 3) + ")"), expected);
    // A cell no neighbour of which is roomy is its own centre.
    for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
        Grid().GetCell(i)->m_uWallDistance = 1;
    EXPECT_EQ(Lua("dkGetHallCenterCell(1, " + C(1, 3) + ")"), C(1, 3));
}

TEST_F(LuaNavMapTest, ZonesOfCellsTheirCentresAndNeighbours)
{
    MakeZones();
    EXPECT_EQ(Lua("dkGetZoneFromCell(1, " + C(2, 2) + ")"), "1");
    EXPECT_EQ(Lua("dkGetZoneFromCell(1, " + C(6, 3) + ")"), "2");
    EXPECT_EQ(Lua("dkGetZoneFromCell(1, " + C(9, 9) + ")"), "0");
    EXPECT_EQ(Lua("dkGetZoneCenterCell(1, 2)"), C(5, 2));
    EXPECT_EQ(Lua("dkGetRoomFromCell(1, " + C(2, 2) + ")"), "0") << "no room stands on zone 1";

    std::string neighbours;
    for (const int16_t zone : Grid().GetZone(1)->m_aNeighbours)
        neighbours += (neighbours.empty() ? "" : ",") + std::to_string(zone);
    // Makes sure that the comparison below is not between two empty texts and that the zones
    // really are linked.
    ASSERT_NE(neighbours.find('2'), std::string::npos);
    EXPECT_EQ(Lua("T(dkGetAdjacentZones(1, " + C(2, 2) + "))"), neighbours);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A zone of one cell that no link reached.
    const int16_t lonely = Grid().AddZone();
    // Writing the field directly gives the cell its zone without linking that zone to the ones
    // around it.
    At(12, 12)->m_iZone = lonely;
    EXPECT_EQ(Lua("#dkGetAdjacentZones(1, " + C(12, 12) + ")"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Zone with no neighbour??"});

    // Zones and cells past the lists give the defaults after their messages.
    struct Case
    {
        std::string expression;
        std::string expected;
        std::string message;
    };
    // Bad cells and bad zones or dungeons are told apart by their text. The default is 0 or an
    // empty list, but -1 for an owner.
    const Case cases[] = {
        {"dkGetZoneCenterCell(1, 9)", "0", "TArray Index out of range"},
        {"dkGetZoneCenterCell(1, -1)", "0", "TArray Index out of range"},
        {"dkGetZoneFromCell(1, 225)", "0", "index out of range"},
        {"#dkGetAdjacentZones(1, -1)", "0", "index out of range"},
        {"dkGetZoneFromCell(9, 1)", "0", "TArray Index out of range"},
        {"dkGetDungeonOwningZone(1, 40)", "-1", "TArray Index out of range"},
        {"dkGetHallCenterCell(1, 999)", "0", "index out of range"},
        {"#dkGetCellsInRange(9, 1, 100)", "0", "TArray Index out of range"},
    };
    for (const Case& c : cases)
    {
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.expression), c.expected) << c.expression;
        // The whole list is compared, so a call may show its message only once.
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message}) << c.expression;
    }
}

TEST_F(LuaNavMapTest, OwnersOfAZone)
{
    MakeZones();
    CActorCharacter* first = Spawn(1, 2, 2);
    CActorCharacter* second = Spawn(1, 3, 3);
    ASSERT_TRUE(first && second);
    // The owner functions read this list, so the test first makes sure that both spawns were
    // entered in it.
    ASSERT_EQ(Grid().GetZone(1)->m_aCharacters.Count(), 2);
    EXPECT_EQ(Lua("dkGetDungeonOwningZone(1, 1)"), "1");
    EXPECT_EQ(Lua("dkGetTeamOwningZone(1, 1)"), std::to_string(first->GetTeam()));
    EXPECT_EQ(Lua("dkGetDungeonOwningZone(1, 2)"), "-1") << "an empty zone";
    EXPECT_EQ(Lua("dkGetTeamOwningZone(1, 2)"), "-1");

    // A unit of another team and dungeon: no one owns the zone.
    CActorCharacter* stranger = Spawn(2, 1, 1);
    ASSERT_TRUE(stranger);
    // The team is set by hand, so it differs from the first unit's whatever the spawn gave it.
    stranger->SetTeam(int8_t(first->GetTeam() + 1));
    EXPECT_EQ(Lua("dkGetDungeonOwningZone(1, 1)"), "-1");
    EXPECT_EQ(Lua("dkGetTeamOwningZone(1, 1)"), "-1");
    // Dead units count for the dungeon rule, not for the team rule.
    stranger->SetStateFlags(stranger->GetStateFlags() | ECharacterStatus::Dead);
    // The dead stranger still belongs to dungeon 2, so the units on the zone do not share one
    // dungeon.
    EXPECT_EQ(Lua("dkGetDungeonOwningZone(1, 1)"), "-1");
    EXPECT_EQ(Lua("dkGetTeamOwningZone(1, 1)"), std::to_string(first->GetTeam()));

    // An id without unit first: the dungeon rule gives -1 at the first unit found.
    CNavZone& zone = *Grid().GetZone(2);
    // Ids are put straight into the zone's list, since no spawn could leave one without a unit.
    // The first unit is listed here as well, although it stands in zone 1.
    zone.m_aCharacters.Add(uint16_t(60000));
    zone.m_aCharacters.Add(first->GetId());
    EXPECT_EQ(Lua("dkGetDungeonOwningZone(1, 2)"), "-1");
    // The team rule passes over the id without a unit and goes on to the next, which decides the
    // owner.
    EXPECT_EQ(Lua("dkGetTeamOwningZone(1, 2)"), std::to_string(first->GetTeam()));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaNavMapTest, CharactersInRangeLeaveTheGoneOut)
{
    CActorCharacter* near = Spawn(1, 5, 5);
    CActorCharacter* hidden = Spawn(1, 5, 6);
    CActorCharacter* neutral = Spawn(1, 6, 5);
    CActorCharacter* far = Spawn(1, 12, 12);
    ASSERT_TRUE(near && hidden && neutral && far);
    // The mask 0xD80038 holds Neutral too.
    hidden->SetStateFlags(hidden->GetStateFlags() | ECharacterStatus::NonAttackable);
    neutral->SetStateFlags(neutral->GetStateFlags() | ECharacterStatus::Neutral);
    // Only near is left: two units are ruled out by their flags, and far stands seven cells away
    // on both axes, beyond 300.
    const std::string expected = std::to_string(near->GetId());
    EXPECT_EQ(Lua("T(dkGetCharactersInRange(1, " + C(5, 5) + ", 300))"), expected);
    // A closed zone is walked only when the fourth of exactly four arguments is false.
    Grid().GetZone(0)->m_bOpen = false;
    EXPECT_EQ(Lua("T(dkGetCharactersInRange(1, " + C(5, 5) + ", 300, false))"), expected);
    // A fifth argument makes the call act as if the fourth were not there. This and the next check
    // compare with the call of three arguments, not with a fixed list.
    EXPECT_EQ(Lua("T(dkGetCharactersInRange(1, " + C(5, 5) + ", 300, false, 1))"),
              Lua("T(dkGetCharactersInRange(1, " + C(5, 5) + ", 300))"));
    EXPECT_EQ(Lua("T(dkGetCharactersInRange(1, " + C(5, 5) + ", 300, true))"),
              Lua("T(dkGetCharactersInRange(1, " + C(5, 5) + ", 300))"));
    EXPECT_TRUE(m_asserts.Messages().empty());
    // Carrying on, the missing range reads 0: the unit on the cell alone.
    EXPECT_EQ(Lua("T(dkGetCharactersInRange(1, " + C(5, 5) + "))"), expected);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGetCharactersInRange: Bad arguments"});
}

TEST_F(LuaNavMapTest, RandomZoneNodesDrawOncePerAttempt)
{
    // Two zones: zone 1 without drawing.
    Grid().AddZone();
    Grid().GetZone(1)->m_iCentreCell = Index(2, 2);
    // Zone 1's centre now lies inside its own zone, which is what makes the zone eligible.
    At(2, 2)->m_iZone = 1;
    int32_t before = Draws();
    // With zone 1 as the only choice besides zone 0, the answer is settled and the generator must
    // stay where it was.
    EXPECT_EQ(Lua("dkGetRandomZoneNode(1)"), C(2, 2));
    EXPECT_EQ(Draws(), before);

    // Three zones: zone 2's centre lies out of it, so only zone 1 is taken; each attempt draws
    // once, as a generator seeded alike tells.
    Grid().AddZone();
    Grid().GetZone(2)->m_iCentreCell = Index(9, 9);
    // The mirror gets the same seed, so it foretells the choices without touching the shared
    // generator.
    m_pSession->GetRandom().Seed(77);
    Common::CRandom mirror;
    mirror.Seed(77);
    int32_t draws = 0;
    bool hit = false;
    // Follows the function's attempts: a 1 takes zone 1 and ends the search, anything else stands
    // for a miss on zone 2, and ten misses give up.
    while (draws < 10 && !hit)
    {
        hit = mirror.Rand32Range(2, 1) == 1;
        ++draws;
    }
    before = Draws();
    EXPECT_EQ(Lua("dkGetRandomZoneNode(1)"), hit ? C(2, 2) : "0");
    EXPECT_EQ(DrawsSince(before), draws);
    // Zone 2 is reported only when it was chosen, that is, when the first draw was not the hit.
    EXPECT_EQ(m_log.Contains("Dungeon 1: NavZone 2 has a center cell " + C(9, 9) + " out of it!"), draws > 1);

    // Ten failed attempts: zone 1 is a room now, zone 2's centre still lies out of it.
    Dungeon().AddRoom(
        TestSupport::MakeTestRoomAt(World(), kDungeon, "kitchen.room", 4, Grid().CellToPosition(2, 2)), 1);
    ASSERT_NE(Dungeon().GetRoom(1), nullptr);
    before = Draws();
    EXPECT_EQ(Lua("dkGetRandomZoneNode(1)"), "0");
    // Neither zone can be taken now, so all ten attempts are used up, each with its own draw.
    EXPECT_EQ(DrawsSince(before), 10);
    EXPECT_EQ(Lua("dkGetRoomFromCell(1, " + C(2, 2) + ")"), "1");

    m_asserts.Clear();
    EXPECT_EQ(Lua("dkGetRandomZoneNode(9)"), "0");
    // The failed lookup of dungeon 9 shows its message first, and the function then adds its own.
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"TArray Index out of range",
                                                              "dkGetRandomZoneNode: dungeonId error"}));
}

TEST_F(LuaNavMapTest, ZonePathsAcrossTheGrid)
{
    MakeZones();
    // J makes the number of results visible as well: one value from this call, two from the next.
    EXPECT_EQ(Lua("J(dkRequestZonePath(1, 0, 1, 2, false))"), "true");
    EXPECT_EQ(Lua("J(dkRequestZonePath(1, 1, 1, 2, true))"), "true,1");
    Grid().GetZone(2)->m_bOpen = false;
    // Closing the goal zone turns the same request into a refusal, which still gives two results.
    EXPECT_EQ(Lua("J(dkRequestZonePath(1, 1, 1, 2, true))"), "false,0");
    EXPECT_TRUE(m_asserts.Messages().empty());
    // The fifth argument must be a boolean.
    EXPECT_EQ(Lua("J(dkRequestZonePath(1, 1, 1, 2, 1))"), "false");
    // The number 1 is not taken for true, and this answer has a single value again.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkRequestZonePath: Bad arguments"});
}

TEST_F(LuaNavMapTest, BadArgumentsShowTheirTextAndGiveTheDefault)
{
    // Each row holds an expression, the text of its result and its message. The helper evaluates
    // the rows through the lambda, because Lua() belongs to this fixture, and reads the messages
    // from m_asserts.
    LuaTest::ExpectBadCalls(
        {
            {"dkIsNavigable(1)", "false", "dkIsNavigable: Bad Arguments"},
            {"J(dkSetNavMapFlag(1, 2))", "", "dkSetNavMapFlag: Bad Arguments"},
            {"J(dkRemoveNavMapFlag('a', 2, 3))", "", "dkRemoveNavMapFlag: Bad Arguments"},
            {"dkGetDistBetweenCells(1, 2, 3)", "0", "dkGetDistBetweenCells: Bad arguments"},
            {"#dkGetCellsInRange(1, 99999, {})", "0", "dkGetCellsInRange: Bad arguments"},
            {"#dkGetAvailableCellsForPos(1, 99999)", "0", "dkGetAvailableCellsForPos: Bad arguments"},
            {"#dkGetAvailableCellDiag(1, 99999, 1)", "0", "dkGetAvailableCellDiag: Bad arguments"},
            {"dkGetRandomZoneNode(1, 2)", "0", "dkGetRandomZoneNode: Bad arguments"},
            {"dkGetZoneFromCell(1, 99999, 3)", "0", "dkGetZoneFromCell: Bad arguments"},
            {"dkGetRoomFromCell(1, 'x')", "0", "dkGetRoomFromCell: Bad arguments"},
            {"#dkGetAdjacentZones(1, 2, 3)", "0", "dkGetAdjacentZones: Bad arguments"},
            {"dkGetZoneCenterCell(1)", "0", "dkGetZoneCenterCell: Bad arguments"},
            {"dkGetDungeonOwningZone(1)", "-1", "dkGetDungeonOwningZone: Bad arguments"},
            {"dkGetTeamOwningZone(1, 0, 0)", "-1", "dkGetTeamOwningZone: Bad arguments"},
            // Read as 0, the missing zones make a path from zone 0, reached at once.
            {"J(dkRequestZonePath(1, 0, 1))", "true", "dkRequestZonePath: Bad arguments"},
            {"dkGetHallCenterCell(1)", "0", "dkGetHallCenterCell: Bad arguments"},
        },
        [this](const std::string& expression) { return Lua(expression); }, m_asserts);
    // Checked once after the whole table, so a single such line from one of the calls fails the
    // test.
    EXPECT_FALSE(m_log.Contains("not available yet"));
}
} // namespace
