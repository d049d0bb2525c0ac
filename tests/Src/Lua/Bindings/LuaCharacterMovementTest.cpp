// The script functions of a unit's position, path requests, next moves, random, patrol and flight
// cells, facing, teleport and distances, on the room-build fixture's open dungeon grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Lua/Bindings/LuaBadCalls.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/PathFindRequest.h"
#include "Src/Navigation/PathFinder.h"

using namespace Gnar;

namespace
{
// Puts warriors on an open grid and checks the movement functions step by step, then lets the
// sample scripts walk with them. A path request is made by a script, waits in the path finder's
// queue, is searched by its updates and is used up by dkFillPath or dkGetNextMoveCell. GivePath
// skips the search where a test needs an exact path. Random cells are checked against a second
// generator with the same seed, so both the order and the number of draws are part of what is
// tested. Cells and ids travel to and from Lua as text.
class LuaCharacterMovementTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        // The base comes first because everything after it needs its Lua state and world. The grid
        // is opened here, before any test spawns a unit on it.
        CLuaWorldTest::SetUp();
        RunUnitScripts();
        // The warriors' skills start their effects.
        LoadDataScript("Skills/SkillEffects");
        DefineJoin();
        SetOpenGrid(15);
        // A thread that waits instead of ending, so the teleport test can see whether its unit
        // still runs it.
        Run("function Idle(id) LuaWait(-1) end function IdleCancel(id) end");
    }
    // May return null after recording the failure; callers stop their test on that before using
    // the unit.
    CActorCharacter* Warrior(int32_t x, int32_t y)
    {
        CActorCharacter* unit =
            World().SpawnCharacter(kDungeon, Index(x, y), "Warrior.character", kDungeon, 0, 1);
        EXPECT_NE(unit, nullptr);
        return unit;
    }
    std::string Id(const CActorCharacter* unit) { return std::to_string(unit->GetId()); }
    // The cell's index as text, ready to be put into a call or compared with an answer.
    std::string C(int32_t x, int32_t y) { return std::to_string(Index(x, y)); }
    CPathFinder& Finder() { return *World().GetPathFinder(); }
    // A found path of the unit in its dungeon, goal first as the path finder stores it.
    CPathFindRequest& GivePath(CActorCharacter& unit,
                               const std::vector<std::pair<int32_t, int32_t>>& goalFirst,
                               int8_t target = kDungeon)
    {
        // The unit's previous request goes back to the finder before a new one takes its place.
        Finder().CancelRequest(unit.GetPathRequest());
        CPathFindRequest* request = Finder().AllocateRequest();
        request->m_uCharacterId = unit.GetId();
        // m_iDungeon is where this stretch of path runs and m_iTargetDungeon where the walk is to
        // end. When they differ, a used-up path is continued in the other dungeon.
        request->m_iDungeon = kDungeon;
        request->m_iTargetDungeon = target;
        // Marked as found without passing through the queue, so no update of the finder is needed.
        request->m_eState = EPathFindState::Success;
        request->m_aPath.RemoveAll();
        // The last entry added is the first cell to walk to, since the path is read from its end.
        for (const auto& [x, y] : goalFirst)
            request->m_aPath.Add(At(x, y));
        unit.SetPathRequest(request);
        return *request;
    }
    // Words drawn from the shared generator since its position was at before (fewer than 624).
    int32_t Draws() const { return m_pSession->GetRandom().GetIndex(); }
    // The position wraps at 624, so a plain difference could be negative: from 620 to 16 it gives
    // (16 - 620 + 624) % 624 = 20. A full round of 624 draws would read as 0, hence the limit
    // above.
    int32_t DrawsSince(int32_t before) const
    {
        return (m_pSession->GetRandom().GetIndex() - before + 624) % 624;
    }
};

TEST_F(LuaCharacterMovementTest, WithoutRequestThePathIsDoneAndEmpty)
{
    CActorCharacter* unit = Warrior(3, 3);
    ASSERT_NE(unit, nullptr);
    // A living unit without a request and an id nobody has must answer alike, so a script can go
    // on without checking the unit first.
    for (const std::string& id : {Id(unit), std::string("60000")})
    {
        EXPECT_EQ(Lua("dkGetPathStatus(" + id + ")"), "2") << id;
        EXPECT_EQ(Lua("dkHasMove(" + id + ")"), "false") << id;
        EXPECT_EQ(Lua("J(dkGetNextMoveCell(" + id + "))"), "2,0,0") << id;
        // Joining the type and the length shows that an empty table comes back, not nil.
        EXPECT_EQ(Lua("type(dkFillPath(" + id + ")) .. #dkFillPath(" + id + ")"), "table0") << id;
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterMovementTest, ARequestIsSearchedAndFilledGoalLast)
{
    CActorCharacter* unit = Warrior(3, 3);
    ASSERT_NE(unit, nullptr);
    const std::string id = Id(unit);
    EXPECT_EQ(Lua("dkRequestPath(" + id + ", 1, " + C(6, 3) + ")"), "0");
    CPathFindRequest* request = unit->GetPathRequest();
    ASSERT_NE(request, nullptr);
    // The script names only the goal; the start is taken from where the unit stands, and its
    // radius becomes the wall weight.
    EXPECT_EQ(request->m_iStartCell, Index(3, 3));
    EXPECT_EQ(request->m_iGoalCell, Index(6, 3));
    EXPECT_EQ(request->m_fWallWeight, unit->GetData().m_fRadius);
    EXPECT_EQ(Lua("dkGetPathStatus(" + id + ")"), "0");
    // A request that is still queued already counts as having a move, although no cell is known
    // yet.
    EXPECT_EQ(Lua("dkHasMove(" + id + ")"), "true");
    // A request still queued is submitted again, not replaced.
    Run("dkRequestPath(" + id + ", 1, " + C(7, 3) + ")");
    EXPECT_EQ(unit->GetPathRequest(), request);
    EXPECT_EQ(request->m_iGoalCell, Index(7, 3));
    // Submitting the same request twice must not queue it twice.
    EXPECT_EQ(Finder().GetQueue().Count(), 1);
    // Asking for the path too early costs the request: the table is empty, the message is shown,
    // and the request leaves both the unit and the queue. That is why the next part asks for the
    // path anew.
    EXPECT_EQ(Lua("#dkFillPath(" + id + ")"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Getting a Path != Success || Failed"});
    EXPECT_EQ(unit->GetPathRequest(), nullptr);
    EXPECT_EQ(Finder().GetQueue().Count(), 0);

    m_asserts.Clear();
    Run("dkRequestPath(" + id + ", 1, " + C(7, 3) + ")");
    // Updates until the search succeeds, at most 20 times, so a search that does not finish fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 20 && unit->GetPathRequest()->m_eState != EPathFindState::Success; ++i)
        Finder().Update();
    ASSERT_EQ(Lua("dkGetPathStatus(" + id + ")"), "2");
    const std::string path = Lua("T(dkFillPath(" + id + "))");
    // Takes the text behind the last comma, which is the last cell. For a table of one cell rfind
    // finds nothing, and adding 1 to npos gives 0, so the whole text is compared.
    EXPECT_EQ(path.substr(path.rfind(',') + 1), C(7, 3)) << path;
    // Filling the table uses the request up.
    EXPECT_EQ(unit->GetPathRequest(), nullptr);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterMovementTest, APathOfAnyLengthFillsItsTableWithoutTheStart)
{
    CActorCharacter* unit = Warrior(3, 3);
    ASSERT_NE(unit, nullptr);
    struct Case
    {
        std::vector<std::pair<int32_t, int32_t>> goalFirst;
        std::string table;
    };
    // The stored order is turned round and the start left out: (5, 3), (4, 3), (3, 3) fills the
    // table with (4, 3), (5, 3). A path of a single cell keeps it, or the unit would have nowhere
    // to go.
    const Case cases[] = {
        {{{4, 3}}, C(4, 3)},
        {{{5, 3}, {4, 3}, {3, 3}}, C(4, 3) + "," + C(5, 3)},
        {{{6, 3}, {5, 3}, {4, 3}, {3, 3}}, C(4, 3) + "," + C(5, 3) + "," + C(6, 3)},
    };
    for (const Case& c : cases)
    {
        GivePath(*unit, c.goalFirst);
        EXPECT_EQ(Lua("T(dkFillPath(" + Id(unit) + "))"), c.table);
        EXPECT_EQ(unit->GetPathRequest(), nullptr);
    }
    // A long path fills its table whole.
    std::vector<std::pair<int32_t, int32_t>> snake;
    // Runs from (14, 14) down to (0, 0), all 15 * 15 = 225 cells, so 224 are expected without the
    // start. Rows do not join up, as (0, 14) is followed by (14, 13); filling the table copies
    // cells and does not need them to be neighbours.
    for (int32_t y = 14; y >= 0; --y)
        for (int32_t x = 14; x >= 0; --x)
            snake.push_back({x, y});
    GivePath(*unit, snake);
    EXPECT_EQ(Lua("#dkFillPath(" + Id(unit) + ")"), std::to_string(snake.size() - 1));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterMovementTest, NextMovesWalkThePathThenChangeDungeonAtTheGateway)
{
    CActorCharacter* unit = Warrior(3, 3);
    ASSERT_NE(unit, nullptr);
    // The three values are a state, a dungeon and a cell: 0 comes with a cell to move to, 1 while
    // a further search is under way, and 2 when there is no move.
    const std::string next = "J(dkGetNextMoveCell(" + Id(unit) + "))";
    CPathFindRequest& request = GivePath(*unit, {{5, 3}, {4, 3}}, 0);
    // A goal in the central zone. It must outlast the change of dungeon, as the second search
    // still heads for it.
    request.m_iGoalCell = 42;
    EXPECT_EQ(Lua(next), "0,1," + C(4, 3));
    EXPECT_EQ(Lua(next), "0,1," + C(5, 3));
    // No cell is left, so there is no move to make, though the request itself still has a dungeon
    // to reach. The next call deals with that.
    EXPECT_EQ(Lua("dkHasMove(" + Id(unit) + ")"), "false");
    // Used up in dungeon 1, bound for the central zone: the search goes on from its gateway.
    const int32_t gateway = World().GetDungeon(0)->GetGatewayCell(kDungeon);
    EXPECT_EQ(Lua(next), "1,0,0");
    EXPECT_EQ(request.m_iDungeon, 0);
    EXPECT_EQ(request.m_iTargetDungeon, 0);
    EXPECT_EQ(request.m_iStartCell, gateway);
    EXPECT_EQ(request.m_iGoalCell, 42);
    EXPECT_EQ(request.m_eState, EPathFindState::NotBegun);
    // Being reset is not enough; the request must also be back in the queue to be searched.
    EXPECT_GE(Finder().GetQueue().Find(&request), 0);
    // Its new path runs in the central zone: no move while the unit is still in dungeon 1.
    request.m_eState = EPathFindState::Success;
    // Stands in for the finished search, so the path has a cell to give and the unit's own dungeon
    // is what holds the move back.
    request.m_aPath.Add(At(2, 2));
    EXPECT_EQ(Lua(next), "2,0,0");
    EXPECT_EQ(request.m_iDungeon, kDungeon) << "searched again from where the unit stands";
    // The start is the unit's present cell again, not the gateway.
    EXPECT_EQ(request.m_iStartCell, Index(3, 3));
    // A path used up in its target dungeon stops.
    CPathFindRequest& done = GivePath(*unit, {});
    EXPECT_EQ(Lua(next), "2,0,0");
    EXPECT_EQ(done.m_iDungeon, kDungeon);
}

TEST_F(LuaCharacterMovementTest, RandomPatrolAndFlightCellsDrawFromTheSharedGenerator)
{
    CActorCharacter* unit = Warrior(7, 7);
    // On the same cell on purpose: the flight below then has no direction to go by.
    CActorCharacter* other = Warrior(7, 7);
    ASSERT_TRUE(unit && other);
    At(9, 9)->m_uFlags = Navigable | Obstructed;
    // Radius 0 draws nothing: the cell when it matches the mask, else 0.
    int32_t before = Draws();
    // The obstructed cell matches mask 256 but not mask 2, so radius 0 tests the given cell itself
    // and does not fall back on a neighbour.
    EXPECT_EQ(Lua("dkGetRandomCell(1, " + C(9, 9) + ", 0, 256)"), C(9, 9));
    EXPECT_EQ(Lua("dkGetRandomCell(1, " + C(9, 9) + ", 0, 2)"), "0");
    // Patrols of 0 steps: the centre of the cell's zone.
    Grid().GetZone(0)->m_iCentreCell = Index(1, 1);
    EXPECT_EQ(Lua("dkGetPatrolCell(" + Id(unit) + ", " + C(9, 9) + ", 0)"), C(1, 1));
    // Covers the radius 0 calls and the patrol of 0 steps together: none of them moved the
    // generator on.
    EXPECT_EQ(DrawsSince(before), 0);

    // Radius 2 around (1, 1): columns and rows in 0..3, two draws per try.
    m_pSession->GetRandom().Seed(5);
    Common::CRandom mirror;
    mirror.Seed(5);
    // The higher bound is the first argument. The column is drawn before the row, and the mirror
    // must keep that order or the two would be swapped. The range -1..3 around 1 is cut at the
    // grid's edge to 0..3.
    const uint32_t x = mirror.Rand32Range(3, 0), y = mirror.Rand32Range(3, 0);
    EXPECT_EQ(Lua("dkGetRandomCell(1, " + C(1, 1) + ", 2, 1)"), C(int32_t(x), int32_t(y)));
    // No cell matches: ten tries.
    before = Draws();
    EXPECT_EQ(Lua("dkGetRandomCell(1, " + C(1, 1) + ", 2, 32768)"), "0");
    // Ten tries of two draws each, after which the function gives up and answers 0.
    EXPECT_EQ(DrawsSince(before), 20);

    // On the other's cell the column range is x - d .. x, the rows y - h .. y + h.
    m_pSession->GetRandom().Seed(9);
    mirror.Seed(9);
    // With both units at (7, 7) and a reach of 3 the columns run from 4 to 7 and the rows from 5
    // to 9.
    const uint32_t cx = mirror.Rand32Range(7, 4), cy = mirror.Rand32Range(9, 5);
    EXPECT_EQ(Lua("dkGetOppositeDirectionCell(" + Id(unit) + ", " + Id(other) + ", 3)"),
              C(int32_t(cx), int32_t(cy)));
    EXPECT_EQ(Lua("dkGetOppositeDirectionCell(" + Id(unit) + ", 60000, 3)"), "0");
    EXPECT_TRUE(m_asserts.Messages().empty());

    // The widest reaches a script can hand over still draw cells of the grid.
    for (const char* reach : {"2147483647", "-2147483647"})
    {
        SCOPED_TRACE(reach);
        for (const std::string& call :
             {"dkGetRandomCell(1, " + C(1, 1) + ", " + reach + ", 1)",
              "dkGetOppositeDirectionCell(" + Id(unit) + ", " + Id(other) + ", " + reach + ")"})
        {
            const int cell = std::stoi(Lua(call));
            // Cell 0 is allowed here, since it is also the answer when no cell was found.
            EXPECT_GE(cell, 0) << call;
            EXPECT_LT(cell, Grid().GetCellCount()) << call;
        }
    }
}

TEST_F(LuaCharacterMovementTest, PatrolsWalkOpenNeighbourZones)
{
    CActorCharacter* unit = Warrior(7, 7);
    ASSERT_NE(unit, nullptr);
    CNavMap& grid = Grid();
    // Zone 1 on row 1 x 1..3, zone 2 next to it on x 4..6.
    for (int16_t zone = 1; zone <= 2; ++zone)
    {
        // The zone must exist before cells are given to it. Zone 0 is there already, so the two
        // added ones get the numbers 1 and 2.
        grid.AddZone();
        // Three cells per zone: zone 1 covers columns 1 to 3 with its centre at 2, and zone 2
        // covers 4 to 6 with its centre at 5.
        for (int32_t x = 3 * zone - 2; x <= 3 * zone; ++x)
            grid.SetCellZone(*At(x, 1), zone);
        grid.GetZone(zone)->m_iCentreCell = Index(3 * zone - 1, 1);
    }
    m_pSession->GetRandom().Seed(3);
    Common::CRandom mirror;
    mirror.Seed(3);
    // Rebuilds the list the patrol chooses from: the neighbours of zone 1 without zone 1 itself,
    // in their stored order, as the draw is an index into it.
    Common::TArray<int16_t> open;
    for (const int16_t neighbour : grid.GetZone(1)->m_aNeighbours)
        if (neighbour != 1)
            open.Add(neighbour);
    // Makes sure that giving out the cells really linked the two zones.
    ASSERT_GE(open.Find(int16_t(2)), 0);
    // One step from zone 1, so the first draw alone decides the zone whose centre is returned.
    const int16_t first = open[int32_t(mirror.Rand32Range(uint32_t(open.Count() - 1), 0))];
    mirror.Rand32Range(100, 0);
    const int32_t before = Draws();
    EXPECT_EQ(Lua("dkGetPatrolCell(" + Id(unit) + ", " + C(2, 1) + ", 1)"),
              std::to_string(grid.GetZone(first)->m_iCentreCell));
    // A choice between several neighbours costs a draw of its own; with a single neighbour one
    // draw fewer is made.
    EXPECT_EQ(DrawsSince(before), open.Count() > 1 ? 2 : 1);
}

TEST_F(LuaCharacterMovementTest, PositionsFacingTeleportAndDistances)
{
    CActorCharacter* unit = Warrior(3, 3);
    CActorCharacter* other = Warrior(6, 7);
    ASSERT_TRUE(unit && other);
    const std::string id = Id(unit);
    EXPECT_EQ(Lua("dkGetCurrentCell(" + id + ")"), C(3, 3));
    EXPECT_EQ(Lua("dkGetCurrentZone(" + id + ")"), "0");
    const Common::FixedVector3 position = unit->GetPosition();
    char expected[64];
    // Lua writes its numbers with this format, so the text can be compared exactly.
    std::snprintf(expected, sizeof(expected), "%.14g,%.14g",
                  double(Common::FixedVector3::ToWorld(position.x)),
                  double(Common::FixedVector3::ToWorld(position.y)));
    EXPECT_EQ(Lua("J(dkGetPos2D(" + id + "))"), expected);
    Run("dkSetHeight(" + id + ", 1.5)");
    // The height is given in world units and kept in fixed point. Only z may change, which the
    // next check confirms for x.
    EXPECT_EQ(unit->GetPosition().z, 1006633);
    EXPECT_EQ(unit->GetPosition().x, position.x);

    // Towards the centre of a cell: at once, or as a turn.
    const auto towards = [&](int32_t x, int32_t y)
    {
        // Measured from the unit's real position, which need not be the centre of its cell. The
        // height is dropped before normalizing, because the height set above would otherwise tilt
        // the direction.
        Common::Vector3 d = Grid().CellToPosition(x, y).Subtract(unit->GetPosition()).ToVector3();
        d.z = 0.0f;
        d.Normalize();
        return d;
    };
    const Common::Vector3 south = towards(3, 5);
    Run("dkSetDirectionCell(" + id + ", " + C(3, 5) + ", true)");
    // With true the facing itself has turned by the time the call returns.
    EXPECT_NEAR(unit->GetFacing().x, south.x, 1e-3f);
    EXPECT_NEAR(unit->GetFacing().y, south.y, 1e-3f);
    const Common::Vector3 west = towards(1, 3);
    Run("dkSetDirectionCell(" + id + ", " + C(1, 3) + ", false)");
    // With false only the wanted direction changes, and the facing still points south until the
    // unit has turned.
    EXPECT_NEAR(unit->GetWantedDirection().x, west.x, 1e-3f);
    EXPECT_NEAR(unit->GetWantedDirection().y, west.y, 1e-3f);
    EXPECT_NEAR(unit->GetFacing().y, south.y, 1e-3f) << "a gradual turn";

    // Teleport: the cell, the aggro list and the flags.
    unit->SetStateFlags(unit->GetStateFlags() | ECharacterStatus::CombatOrdered);
    TLuaParams<int32_t> params(unit->GetId());
    unit->AddThread("Idle", params, true);
    CActorCharacter* foe = World().SpawnCharacter(2, Index(3, 3), "Knight.character", 2, 0, 1);
    ASSERT_NE(foe, nullptr);
    unit->GetCombatStats()->AddAggro(*foe, 30);
    // Checked beforehand, since an empty list after the teleport would prove nothing if it had
    // been empty all along.
    ASSERT_EQ(unit->GetCombatStats()->GetAggro().Count(), 1);
    Run("dkTeleport(" + id + ", " + C(10, 10) + ", false)");
    EXPECT_EQ(unit->GetCurrentCell(), At(10, 10));
    EXPECT_EQ(unit->GetCombatStats()->GetAggro().Count(), 0);
    EXPECT_FALSE(unit->HasStatus(ECharacterStatus::CombatOrdered));
    EXPECT_TRUE(unit->HasStatus(ECharacterStatus::FreshlyTeleported));
    // With false the running thread survives the teleport; the second call passes true and ends
    // it.
    EXPECT_STREQ(unit->GetCurrentSkill(), "Idle");
    Run("dkTeleport(" + id + ", " + C(10, 11) + ", true)");
    EXPECT_STREQ(unit->GetCurrentSkill(), "");

    struct Case
    {
        std::string expression;
        std::string expected;
    };
    // The rows rely on the second teleport having left the unit at (10, 11). An unknown unit
    // answers with a distance of 1000000 and not 0, so it does not pass for one close by. The same
    // cell number in dungeon 0 is another cell.
    const Case cases[] = {
        {"dkGetDistBetween(" + id + ", 60000)", "1000000"},
        {"dkGetDistBetween(60000, " + id + ")", "1000000"},
        {"dkGetCharacterCellDist(60000, 1, 0)", "1000000"},
        {"dkGetRadius(60000)", "0"},
        {"dkGetRadius(" + id + ")",
         Lua("tostring(" + std::to_string(double(unit->GetData().m_fRadius)) + ")")},
        {"dkIsOnCell(" + id + ", 1, " + C(10, 11) + ")", "true"},
        {"dkIsOnCell(" + id + ", 0, " + C(10, 11) + ")", "false"},
        {"dkIsOnCell(" + id + ", 1, " + C(10, 10) + ")", "false"},
        {"dkGetCurrentCell(60000)", "0"},
        {"J(dkGetPos2D(60000))", "0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lua(c.expression), c.expected) << c.expression;
    // The distance to a unit on the centre of a cell is the distance to that cell.
    other->SetPosition(Grid().CellToPosition(6, 7), true);
    EXPECT_EQ(Lua("dkGetDistBetween(" + id + ", " + Id(other) + ")"),
              Lua("dkGetCharacterCellDist(" + id + ", 1, " + C(6, 7) + ")"));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterMovementTest, TheMoveStopsUnlessBusyAndWaypointsAreSet)
{
    CActorCharacter* unit = Warrior(3, 3);
    ASSERT_NE(unit, nullptr);
    const std::string id = Id(unit);
    Run("dkRequestPath(" + id + ", 1, " + C(9, 3) + ")");
    Run("dkStopCharacterMove(" + id + ")");
    // MoveStops is counted by the unit scripts, so 1 shows that the stop reached the script as
    // well as dropping the request.
    EXPECT_EQ(Lua("MoveStops[" + id + "]"), "1");
    EXPECT_EQ(unit->GetPathRequest(), nullptr);
    unit->SetStateFlags(unit->GetStateFlags() | ECharacterStatus::Busy);
    Run("dkStopCharacterMove(" + id + ")");
    // Still 1: the call leaves a busy unit alone.
    EXPECT_EQ(Lua("MoveStops[" + id + "]"), "1");
    Run("dkSetNextWaypoint(" + id + ", " + C(4, 3) + ")");
    // The unit is still busy here, which does not keep a waypoint from being set.
    EXPECT_EQ(unit->GetTargetCell(), Index(4, 3));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterMovementTest, BadArgumentsShowTheirTextAndGiveTheDefault)
{
    // Each row is a call, the default it must return and the message it must show. Some texts
    // write "Arguments" and others "arguments", and the rows follow each function's own spelling.
    // An empty result through J means that the function returns nothing.
    LuaTest::ExpectBadCalls(
        {
            {"dkGetCurrentZone()", "0", "dkGetCurrentZone: Bad Arguments"},
            {"dkGetCurrentCell('x')", "0", "dkGetCurrentCell: Bad Arguments"},
            {"J(dkGetPos2D())", "0,0", "dkGetPos2D: Bad Arguments"},
            {"dkRequestPath(1, 1)", "0", "dkRequestPath: Bad Arguments"},
            {"dkHasMove()", "false", "dkHasMove: Bad arguments"},
            {"dkGetPathStatus()", "2", "dkGetPathStatus: Bad arguments"},
            {"#dkFillPath()", "0", "dkFillPath: Bad arguments"},
            {"J(dkGetNextMoveCell())", "2,0,0", "dkGetNextMoveCell: Bad arguments"},
            {"J(dkStopCharacterMove())", "", "dkStopCharacterMove: Bad arguments"},
            {"dkGetRandomCell(1, 2, 3)", "0", "dkGetRandomCell: Bad Arguments"},
            {"dkGetPatrolCell(1, 2)", "0", "dkGetPatrolCell: Bad Arguments"},
            {"dkGetOppositeDirectionCell(1, 2)", "0", "dkGetOppositeDirectionCell: Bad Arguments"},
            {"J(dkSetNextWaypoint(1))", "", "dkSetNextWaypoint: Bad Arguments"},
            {"J(dkSetDirectionCell(1))", "", "dkSetDirectionCell: Bad Arguments"},
            {"J(dkSetDirectionChar(1))", "", "dkSetDirectionChar: Bad Arguments"},
            {"J(dkSetHeight(1))", "", "dkSetHeight: Bad Arguments"},
            {"J(dkTeleport(1, 2, 3))", "", "dkTeleport: Bad arguments"},
            {"dkGetRadius()", "0", "dkGetRadius: Bad arguments"},
            {"dkGetDistBetween(1)", "1000000", "dkGetDistBetween: Bad arguments"},
            {"dkGetCharacterCellDist(1)", "1000000", "dkGetCharacterCellDist: Bad arguments"},
            {"dkIsOnCell(1)", "false", "dkIsOnCell: Bad arguments"},
        },
        [this](const std::string& expression) { return Lua(expression); }, m_asserts);
    // The functions called above are real bindings, none a placeholder that merely logs its name.
    EXPECT_FALSE(m_log.Contains("not available yet"));
}

TEST_F(LuaCharacterMovementTest, TheSampleMoveWalksAFoundPathAndWarriorsPatrol)
{
    CActorCharacter* unit = Warrior(3, 3);
    ASSERT_NE(unit, nullptr);
    const std::string id = Id(unit);
    const std::string goal = C(9, 3);
    // Its AI would take it back to its post once it stands idle at the goal.
    Run("dkPauseAI(" + id + ")");
    Run("dkRequestPath(" + id + ", 1, " + goal + ")");
    bool arrived = false;
    // Bounded to 600 steps, so a unit that gets stuck fails the test instead of running on.
    for (int step = 0; step < 600 && !arrived; ++step)
    {
        World().Step(50.0f);
        // Standing on the goal is not enough: the path must be used up and the Moving flag
        // cleared, or the walk could still be under way.
        arrived = Lua("dkIsOnCell(" + id + ", 1, " + goal + ") and not dkHasMove(" + id + ")") == "true" &&
                  !unit->HasStatus(ECharacterStatus::Moving);
    }
    EXPECT_TRUE(arrived);
    // The goal lies six columns away, so a jump straight to it would fall short of this count.
    EXPECT_GE(std::stoi(Lua("MovedCells[" + id + "]")), 5) << "cell by cell along the path";
    EXPECT_EQ(unit->GetPathRequest(), nullptr) << "the walked request is let go";

    // A patrolling warrior walks to cells near its post, again and again.
    const std::string guard = Lua("dkSpawn('Warrior', 1, 1, " + C(7, 7) + ", 0, 'WarriorPatrol')");
    // The table has no entry before the first walk, so "or 0" keeps the comparison from failing on
    // nil.
    for (int step = 0; step < 600 && Lua("(PatrolWalks[" + guard + "] or 0) >= 2") != "true"; ++step)
        World().Step(50.0f);
    EXPECT_EQ(Lua("(PatrolWalks[" + guard + "] or 0) >= 2"), "true");
    // The scripts above ran through these functions; a missing one would have left its note in the
    // log.
    for (const char* used :
         {"dkRequestPath", "dkHasMove", "dkGetPathStatus", "dkGetNextMoveCell", "dkFillPath",
          "dkSetNextWaypoint", "dkIsOnCell", "dkGetRandomCell", "dkGetCurrentCell", "dkGetCurrentDungeon",
          "dkHasFlag", "dkSetFlag", "dkRemoveFlag"})
        EXPECT_FALSE(m_log.Contains(std::string(used) + ": not available yet")) << used;
}
} // namespace

// The sample AIs decide only while their unit is idle: each case's unit starts at (10, 10), its
// post at (3, 3) when the case gives it one, and the case's interest added; an enemy warrior
// stands beside it when the case asks. The monsters', hero's and avatar's actions walk through
// the walk skill, which hands back whether they arrived; a worker walks on its own, still offered
// every order.
TEST_F(LuaCharacterMovementTest, TheSampleAIsDecideWhenIdleAndWalkTheirSheetsBehaviours)
{
    // One situation for one unit. The done text is a Lua condition in which ID, POST and ENEMY
    // stand for numbers known once the units are spawned. handedBack is what the walk skill must
    // have returned first, 1 for an arrival.
    struct SCase
    {
        const char* name;
        const char* sheet;
        bool post;
        int32_t interest; // 0 for none
        bool enemy;
        const char* done; // ID the unit, POST its post, ENEMY the enemy
        const char* handedBack;
    };
    // The guard row asks for two guards because the first was counted before the unit had walked.
    // The workers leave handedBack empty, as they do not go through the walk skill.
    const SCase cases[] = {
        {"an idle worker goes back to its post", "Imp", true, 0, false,
         "(WorkerReturns[ID] or 0) >= 1 and dkIsOnCell(ID, 1, POST)", ""},
        // Its first guard, at its creation, was on the cell it stood on.
        {"a monster on guard goes back to its post", "Warrior", true, EInterest::Guard, false,
         "(Guards[ID] or 0) >= 2 and dkIsOnCell(ID, 1, POST)", "1"},
        {"the avatar stands by its post", "Avatar", true, 0, false,
         "dkIsOnCell(ID, 1, POST) and WalksHandedBack[ID] ~= nil", "1"},
        {"a monster patrols", "Warrior", false, EInterest::Patrol, false, "(PatrolWalks[ID] or 0) >= 2",
         "1,1"},
        {"a hero raids", "Archer", false, EInterest::Patrol, false, "(Raids[ID] or 0) >= 1", "1"},
        {"a worker flees from an enemy", "Imp", false, EInterest::Attack, true,
         "#Flights >= 1 and Flights[#Flights][2] == ENEMY and not dkHasFlag(ID, ECharacterStatus.Moving)",
         ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = World().SpawnCharacter(
            kDungeon, Index(10, 10), (std::string(c.sheet) + ".character").c_str(), kDungeon, 0, 1);
        ASSERT_NE(unit, nullptr);
        const std::string id = Id(unit);
        std::string enemy = "0";
        if (c.enemy)
        {
            CActorCharacter* foe = Warrior(11, 10);
            ASSERT_NE(foe, nullptr);
            // A different team is what makes the second warrior an enemy, since both units are
            // spawned for the same dungeon.
            foe->SetTeam(int8_t(unit->GetTeam() + 1));
            enemy = Id(foe);
        }
        // Post and interest are given after the spawn and before the first step, so the AI finds
        // them at its first decision.
        if (c.post)
            Run("dkSetGuardCell(" + id + ", " + C(3, 3) + ")");
        if (c.interest)
            Run("dkAddInterest(" + id + ", " + std::to_string(c.interest) + ")");
        std::string done = c.done;
        // Replaces every occurrence and resumes behind the inserted value. The values are digits,
        // so no replacement can bring in one of the words again.
        for (const auto& [word, value] :
             {std::pair<std::string, std::string>{"ID", id}, {"POST", C(3, 3)}, {"ENEMY", enemy}})
            for (size_t at = done.find(word); at != std::string::npos;
                 at = done.find(word, at + value.size()))
                done.replace(at, word.size(), value);
        bool finished = false;
        // Stops as soon as the condition holds, and after 800 steps at the latest.
        for (int step = 0; step < 800 && !finished; ++step)
        {
            World().Step(50.0f);
            finished = Lua(done) == "true";
        }
        EXPECT_TRUE(finished) << done;
        // Compares only as many characters as the case names, because the unit may have walked
        // more often by then. A unit without an entry counts as an empty list.
        EXPECT_EQ(
            Lua("table.concat(WalksHandedBack[" + id + "] or {}, ',')").substr(0, std::strlen(c.handedBack)),
            c.handedBack);
        if (c.enemy)
        {
            // It ran to the cell drawn on its side of the enemy, the enemy's column's far side.
            const int32_t cell = std::stoi(Lua("Flights[#Flights][3]"));
            // 0 is the answer when no flight cell was found, so it must not pass as a place to run
            // to.
            ASSERT_NE(cell, 0);
            EXPECT_EQ(Lua("dkIsOnCell(" + id + ", 1, " + std::to_string(cell) + ")"), "true");
            // The unit began in column 10 with the enemy in column 11, so fleeing must not take it
            // past 10.
            EXPECT_LE(Grid().GetCell(cell)->m_iX, 10);
        }
        // A worker at work is offered every order; a fleeing one none.
        if (unit->GetKind() == ECharacterType::Worker && !c.enemy)
            EXPECT_GE(Dungeon().GetAvailableWorkers().Find(unit->GetId()), 0);
        // The case's units go before the next case.
        Run("dkDestroy(" + id + ") dkDestroy(" + enemy + ")");
        // A step after the destruction lets the units go before the next case spawns at (10, 10)
        // again. Without an enemy the second call gets id 0.
        World().Step(50.0f);
    }
    // A script thread that fails is written to the log, so a broken script shows here even when
    // its case was met.
    EXPECT_FALSE(m_log.Contains("resume error"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
