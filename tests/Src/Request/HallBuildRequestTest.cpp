// The hall order on a dungeon of the sample world: its start, a band split where it crosses
// an open corridor, an order from outside with a bad direction, the preview, a worker digging
// it to the end with zones closing every 27 cells, and the instant build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildOrderFixture.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Request/Build/HallBuildRequest.h"

using namespace Gnar;

namespace
{
// 40 x 20 rock with an open room at x 0..3, y 5..12, and open columns where asked.
std::string HallGrid(const std::vector<int>& openColumns = {})
{
    std::string text;
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            bool open = x <= 3 && y >= 5 && y <= 12;
            for (const int column : openColumns)
                open = open || (x == column && y >= 2 && y <= 16);
            text += open ? '.' : '#';
        }
        text += '\n';
    }
    return text;
}

class HallBuildRequestTest : public BuildTest::CBuildOrderTest
{
protected:
    std::unique_ptr<CHallBuildRequest> Hall(int32_t sx, int32_t sy)
    {
        auto hall = std::make_unique<CHallBuildRequest>(&World());
        hall->SetDungeon(kDungeon);
        hall->SetStartCell(kDungeon, At(sx, sy));
        return hall;
    }
    int CountMarked(uint16_t bits)
    {
        int count = 0;
        for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
            count += Grid().GetCell(i)->HasFlags(bits) ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(HallBuildRequestTest, StartTakesItsDirectionFromItsOpenNeighbour)
{
    SetGrid(HallGrid());
    auto hall = std::make_unique<CHallBuildRequest>(&World());
    hall->SetDungeon(kDungeon);
    EXPECT_TRUE(hall->SetStartCell(kDungeon, At(4, 8)));
    EXPECT_EQ(hall->GetDirectionX(), 1);
    EXPECT_EQ(hall->GetDirectionY(), 0);
    EXPECT_TRUE(hall->CheckHallEnd(kDungeon, At(20, 8)));
    // A start with two open neighbours fails (and the last one gives the direction).
    At(4, 9)->m_uFlags = Navigable;
    EXPECT_FALSE(hall->SetStartCell(kDungeon, At(4, 8)));
    EXPECT_EQ(hall->GetDirectionY(), -1);
    EXPECT_FALSE(hall->CheckHallStart(kDungeon, At(4, 8)));
    // The end in another dungeon asserts and is stored.
    EXPECT_TRUE(hall->SetEndCell(2, At(9, 9)));
    EXPECT_TRUE(m_asserts.Contains("Cannot start Hall in one dungeon and end in another."));
    EXPECT_EQ(hall->GetEndCell(), At(9, 9));
}

TEST_F(HallBuildRequestTest, FindPlacementSnapsAndTakesTheFirstValidCandidate)
{
    SetGrid(HallGrid());
    auto hall = Hall(4, 8);
    // (20, 9) is one row off: it snaps and is valid as it is.
    EXPECT_EQ(hall->FindPlacement(kDungeon, At(20, 9)), At(20, 9));
    EXPECT_TRUE(hall->CheckHallEnd(kDungeon, At(20, 9)));
    // Picking (7, 14): a turn 3 or 4 cells out fails; (9, 14), offset (2, 0), is the first
    // candidate 5 cells out. From (6, 14) no candidate reaches that far.
    EXPECT_EQ(hall->FindPlacement(kDungeon, At(7, 14)), At(9, 14));
    EXPECT_EQ(hall->FindPlacement(kDungeon, At(6, 14)), nullptr);
    EXPECT_EQ(hall->FindPlacement(kDungeon, At(2, 8)), nullptr);
    // No start yet: the start rules.
    auto first = std::make_unique<CHallBuildRequest>(&World());
    first->SetDungeon(kDungeon);
    EXPECT_EQ(first->FindPlacement(kDungeon, At(5, 8)), At(4, 8)); // offset (-1, 0)
}

TEST_F(HallBuildRequestTest, ARestrictionAdmitsOnlyItsTwoCells)
{
    SetGrid(HallGrid());
    const int32_t width = Grid().GetWidth();
    m_orders.m_scenario.SetBuildRestriction(0, 4 + 8 * width, 30 + 17 * width);
    auto first = std::make_unique<CHallBuildRequest>(&World());
    first->SetDungeon(kDungeon);
    EXPECT_TRUE(first->CheckHallEnd(kDungeon, At(30, 17)));
    EXPECT_FALSE(first->CheckHallEnd(kDungeon, At(5, 8)));
    auto hall = Hall(4, 8);
    EXPECT_TRUE(hall->CheckHallEnd(kDungeon, At(30, 17))); // no rule applies
    EXPECT_FALSE(hall->CheckHallEnd(kDungeon, At(20, 8)));
    auto elsewhere = Hall(3, 3);
    EXPECT_FALSE(elsewhere->CheckHallEnd(kDungeon, At(30, 17)));
}

TEST_F(HallBuildRequestTest, ABandAcrossAnOpenCorridorSplitsInTwo)
{
    SetGrid(HallGrid({12}));
    auto hall = Hall(4, 8);
    hall->CommitTo(kDungeon, At(20, 8));
    // This hall ends before the corridor; the rest from (13, 8) is a second hall.
    EXPECT_EQ(hall->GetEndCell(), At(11, 8));
    EXPECT_EQ(hall->GetMarkedCells().Count(), 8 * 3);
    ASSERT_EQ(m_orders.m_aRequests.Count(), 1);
    auto* rest = dynamic_cast<CHallBuildRequest*>(m_orders.m_aRequests[0]);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetStartCell(), At(13, 8));
    EXPECT_EQ(rest->GetEndCell(), At(20, 8));
    EXPECT_EQ(rest->GetDirectionX(), 1);
    EXPECT_EQ(rest->GetMarkedCells().Count(), 8 * 3);
    // The rest was committed inside this one's commit, so it took the first id.
    EXPECT_EQ(rest->GetRequestId(), 1);
    EXPECT_EQ(hall->GetRequestId(), 2);
    EXPECT_EQ(CountMarked(BuildHallValidated), 48);
    EXPECT_FALSE(At(12, 8)->HasFlags(BuildHallValidated));
    EXPECT_EQ(hall->GetCurrentCell(), At(4, 8));
    EXPECT_NE(hall->GetZone(), rest->GetZone());
}

TEST_F(HallBuildRequestTest, AnOrderWithABadDirectionOrAnEndBehindOrdersNothing)
{
    SetGrid(HallGrid());
    struct SCase
    {
        const char* what;
        int32_t dx, dy, ex, ey;
    };
    const SCase cases[] = {
        {"diagonal", 1, 1, 20, 15},
        {"long step", 2, 0, 20, 8},
        {"no direction", 0, 0, 20, 8},
        {"end behind", 1, 0, 2, 8},
    };
    for (const SCase& c : cases)
    {
        auto hall = Hall(4, 8);
        hall->SetDirection(c.dx, c.dy);
        EXPECT_TRUE(hall->CommitTo(kDungeon, At(c.ex, c.ey))) << c.what;
        EXPECT_TRUE(hall->GetMarkedCells().IsEmpty()) << c.what;
        EXPECT_EQ(hall->GetRequestId(), 0) << c.what;
        EXPECT_EQ(CountMarked(BuildHallValidated), 0) << c.what;
    }
}

TEST_F(HallBuildRequestTest, PreviewColoursThePathAndClearBuildMarksLiftsTheBand)
{
    SetGrid(HallGrid());
    auto hall = Hall(4, 8);
    hall->MarkPreview(kDungeon, At(10, 8), BuildRoomRed);
    hall->MarkPreview(kDungeon, At(10, 8), BuildRoomGreen);
    EXPECT_EQ(CountMarked(BuildRoomGreen), 7 * 3);
    EXPECT_EQ(CountMarked(BuildRoomRed), 0);
    EXPECT_TRUE(At(10, 9)->HasFlags(BuildRoomGreen));
    // Behind the start: the start's surroundings, two rows of three.
    SetGrid(HallGrid());
    hall = Hall(4, 8);
    hall->MarkPreview(kDungeon, At(2, 8), BuildRoomRed);
    EXPECT_EQ(CountMarked(BuildRoomRed), 6);
    EXPECT_TRUE(At(5, 7)->HasFlags(BuildRoomRed));
    EXPECT_TRUE(At(4, 9)->HasFlags(BuildRoomRed));

    hall.reset();
    SetGrid(HallGrid());
    hall = Hall(4, 8);
    hall->CommitTo(kDungeon, At(10, 12));
    EXPECT_GT(CountMarked(BuildHallValidated), 0);
    hall->ClearBuildMarks();
    EXPECT_EQ(CountMarked(BuildHallValidated), 0);
}

TEST_F(HallBuildRequestTest, AWorkerDigsTheHallAndZonesCloseEvery27Cells)
{
    SetGrid(HallGrid());
    CActorCharacter* worker = World().SpawnCharacter(kDungeon, 2 + 8 * 40, "Imp.character", kDungeon, 0, 0);
    ASSERT_NE(worker, nullptr);
    auto hall = Hall(4, 8);
    hall->CommitTo(kDungeon, At(30, 8));
    ASSERT_EQ(hall->GetMarkedCells().Count(), 27 * 3);
    EXPECT_TRUE(hall->IsAvailable(worker->GetId()));
    hall->SetWorker(worker->GetId());
    EXPECT_FALSE(hall->IsAvailable(worker->GetId()));
    hall->RegisterWorker(worker->GetId());
    EXPECT_EQ(hall->GetStartCell(), At(4, 8)); // the start is the end the worker reaches
    const uint16_t firstZone = hall->GetZone();
    int steps = 0;
    for (; steps < 100 && !hall->IsDone(); ++steps)
    {
        Common::TArray<CNavCell*> stand;
        EXPECT_EQ(hall->GetNextCellsToDig(worker->GetId(), stand), -1);
        if (hall->IsDone())
            break;
        ASSERT_EQ(stand.Count(), 2) << steps;
        hall->Dig(worker->GetId());
    }
    EXPECT_TRUE(hall->IsDone());
    EXPECT_LT(steps, 20);
    for (int32_t x = 4; x <= 30; ++x)
        for (int32_t y = 7; y <= 9; ++y)
            EXPECT_TRUE(At(x, y)->IsNavigable()) << x << "," << y;
    // The first zone took exactly 27 cells; every segment closed got its lights.
    int inFirst = 0;
    for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
        inFirst += Grid().GetCell(i)->m_iZone == int16_t(firstZone) ? 1 : 0;
    EXPECT_EQ(inFirst, 27);
    EXPECT_GE(m_orders.m_lights.size(), 3u);
    EXPECT_NE(m_orders.m_lights[0].find(" hall 1,0"), std::string::npos) << m_orders.m_lights[0];
}

TEST_F(HallBuildRequestTest, AVestibuleBuiltInstantlyIsDugAndZonedAtOnce)
{
    SetGrid(HallGrid());
    auto hall = Hall(4, 8);
    hall->SetVestibule(true);
    hall->CommitTo(kDungeon, At(12, 8));
    EXPECT_EQ(CountMarked(Vestibule), 27);
    m_log.Clear();
    hall->BuildInstantly();
    EXPECT_TRUE(m_log.Contains("Instant"));
    EXPECT_TRUE(hall->IsDone());
    EXPECT_EQ(CountMarked(BuildHallValidated), 0);
    for (int32_t x = 4; x <= 12; ++x)
        for (int32_t y = 7; y <= 9; ++y)
        {
            EXPECT_TRUE(At(x, y)->IsNavigable()) << x << "," << y;
            EXPECT_NE(At(x, y)->m_iZone, 0) << x << "," << y;
        }
    ASSERT_FALSE(m_orders.m_lights.empty());
    EXPECT_NE(m_orders.m_lights.back().find(" vestibule "), std::string::npos) << m_orders.m_lights.back();
}

namespace
{
class HallJunctionTest : public HallBuildRequestTest
{
protected:
    // Rock; an existing hall along y = 10 from (5, 10) to (12, 10) in the dungeon's list.
    void SetUp() override
    {
        HallBuildRequestTest::SetUp();
        SetGrid(RockGrid());
        auto west = Hall(5, 10);
        west->SetDirection(1, 0);
        west->CommitTo(kDungeon, At(12, 10));
        m_pWest = west.get();
        m_orders.AddRequest(std::move(west));
    }
    static std::string RockGrid()
    {
        std::string text;
        for (int y = 0; y < 20; ++y)
            text += std::string(40, '#') + "\n";
        return text;
    }
    // A second hall of one row at x = 13 (cells (13, 9..11)), or the rows up to lastX.
    CHallBuildRequest* AddEast(int32_t lastX)
    {
        auto east = Hall(13, 10);
        east->SetEndCell(kDungeon, At(lastX, 10));
        east->SetDirection(1, 0);
        east->SetRequestId(50);
        for (int32_t x = 13; x <= lastX; ++x)
            for (int32_t y = 9; y <= 11; ++y)
            {
                At(x, y)->m_uFlags |= BuildHallValidated;
                east->GetMarkedCells().Add(At(x, y));
            }
        CHallBuildRequest* raw = east.get();
        m_orders.AddRequest(std::move(east));
        return raw;
    }
    // A hall from (x, 2) down to (x, 8), ending just above the two bands.
    std::unique_ptr<CHallBuildRequest> CommitNorth(int32_t x)
    {
        auto north = Hall(x, 2);
        north->SetDirection(0, 1);
        north->CommitTo(kDungeon, At(x, 8));
        return north;
    }
    bool Holds(const CHallBuildRequest* hall, int32_t x, int32_t y)
    {
        return hall->GetMarkedCells().Find(At(x, y)) >= 0;
    }

    CHallBuildRequest* m_pWest = nullptr;
};
} // namespace

TEST_F(HallJunctionTest, ARowBeyondTheEndOnOneHallChangesNothing)
{
    CHallBuildRequest* east = AddEast(20);
    const auto north = CommitNorth(8);
    EXPECT_EQ(m_pWest->GetMarkedCells().Count(), 24);
    EXPECT_EQ(east->GetMarkedCells().Count(), 24);
    EXPECT_EQ(m_pWest->GetEndCell(), At(12, 10));
    EXPECT_EQ(east->GetStartCell(), At(13, 10));
    EXPECT_TRUE(m_orders.m_removed.empty());
}

TEST_F(HallJunctionTest, ASplitRowPassesWholeRowsToTheReceivingHall)
{
    CHallBuildRequest* east = AddEast(20);
    const auto north = CommitNorth(12); // beyond its end: (11, 9) (12, 9) west, (13, 9) east
    // The west hall (its end beside the junction) receives the row x = 13.
    for (int32_t y = 9; y <= 11; ++y)
    {
        EXPECT_TRUE(Holds(m_pWest, 13, y)) << y;
        EXPECT_FALSE(Holds(east, 13, y)) << y;
    }
    EXPECT_EQ(m_pWest->GetMarkedCells().Count(), 27);
    EXPECT_EQ(east->GetMarkedCells().Count(), 21);
    EXPECT_EQ(m_pWest->GetEndCell(), At(13, 10));
    EXPECT_EQ(east->GetStartCell(), At(14, 10));
    EXPECT_TRUE(m_orders.m_removed.empty());
    // Every band cell has one owner.
    for (int32_t x = 5; x <= 20; ++x)
        for (int32_t y = 9; y <= 11; ++y)
            EXPECT_EQ(int(Holds(m_pWest, x, y)) + int(Holds(east, x, y)), 1) << x << "," << y;
}

TEST_F(HallJunctionTest, AGiverLeftWithoutCellsIsRemoved)
{
    AddEast(13);
    const auto north = CommitNorth(12);
    EXPECT_EQ(m_pWest->GetMarkedCells().Count(), 27);
    EXPECT_EQ(m_orders.m_removed, (std::vector<int32_t>{50}));
}

TEST_F(HallJunctionTest, AHallWithAWorkerKeepsItsRows)
{
    CHallBuildRequest* east = AddEast(20);
    east->SetWorker(3);
    const auto north = CommitNorth(12);
    EXPECT_EQ(m_pWest->GetMarkedCells().Count(), 24);
    EXPECT_EQ(east->GetMarkedCells().Count(), 24);
}

TEST_F(HallBuildRequestTest, OfEquallyNearStandingCellsTheLaterNeighbourIsTaken)
{
    // Floor rows y = 7 and y = 9 (x 8..12) around a marked row y = 8 (x 9..11); the current
    // cell (15, 8) is as near to (10, 7) as to (10, 9).
    std::string text;
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 40; ++x)
            text +=
                ((y == 7 || y == 9) && x >= 8 && x <= 12) ? '.' : ((y == 8 && x >= 9 && x <= 11) ? 'h' : '#');
        text += '\n';
    }
    SetGrid(text);
    CActorCharacter* worker = World().SpawnCharacter(kDungeon, 10 + 7 * 40, "Imp.character", kDungeon, 0, 0);
    ASSERT_NE(worker, nullptr);
    auto hall = Hall(8, 7);
    hall->SetEndCell(kDungeon, At(12, 8));
    hall->SetDirection(1, 0);
    for (int32_t x = 9; x <= 11; ++x)
        hall->GetMarkedCells().Add(At(x, 8));
    hall->SetCurrentCell(At(15, 8));
    Common::TArray<CNavCell*> stand;
    EXPECT_EQ(hall->GetNextCellsToDig(worker->GetId(), stand), -1);
    ASSERT_EQ(stand.Count(), 2);
    EXPECT_EQ(stand[0], At(10, 9)); // (x, y + 1) rather than (x, y - 1)
    EXPECT_EQ(stand[1], At(10, 8));
    EXPECT_EQ(hall->GetDirectionX(), 0);
    EXPECT_EQ(hall->GetDirectionY(), -1);
    EXPECT_EQ(hall->GetZoneFlag(), 1); // the direction turned
}

TEST_F(HallBuildRequestTest, AWorkerNearerTheEndReversesTheHall)
{
    // Floor beyond the end (31..33, 7..9) and the worker there.
    std::string text = HallGrid();
    for (int y = 7; y <= 9; ++y)
        for (int x = 31; x <= 33; ++x)
            text[size_t(x + y * 41)] = '.';
    SetGrid(text);
    CActorCharacter* worker = World().SpawnCharacter(kDungeon, 33 + 8 * 40, "Imp.character", kDungeon, 0, 0);
    ASSERT_NE(worker, nullptr);
    auto hall = Hall(4, 8);
    hall->CommitTo(kDungeon, At(30, 8));
    CNavCell* first = hall->GetMarkedCells()[0];
    CNavCell* last = hall->GetMarkedCells()[hall->GetMarkedCells().Count() - 1];
    // The room at x 0..3 is zone 0 as well: both ends are reached, the end is nearer.
    hall->RegisterWorker(worker->GetId());
    EXPECT_EQ(hall->GetStartCell(), At(30, 8));
    EXPECT_EQ(hall->GetEndCell(), At(4, 8));
    EXPECT_EQ(hall->GetCurrentCell(), At(30, 8));
    EXPECT_EQ(hall->GetSegmentStart(), At(30, 8));
    EXPECT_EQ(hall->GetDirectionX(), -1);
    EXPECT_EQ(hall->GetMarkedCells()[0], last);
    EXPECT_EQ(hall->GetMarkedCells()[hall->GetMarkedCells().Count() - 1], first);
}
