// The base of the build orders: what its operations do when an order does not give its own,
// when it takes a worker, how it lets one go, and its saved base body byte by byte.
#include <gtest/gtest.h>

#include <functional>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;
using SerialTest::Bytes;

namespace
{
// Shares one session world per test. The base fixture is built first, so m_request can take the
// session pointer in its initializer, but the grid exists only after SetUp has run.
class BuildRequestTest : public SessionTest::CSessionTest
{
protected:
    // Order matters here: the world must exist before its dungeon 1 can be asked for a grid. A
    // failed ASSERT_NE ends SetUp, and gtest then skips the test body, so Cell() is not reached
    // with a null grid.
    void SetUp() override
    {
        InitWorld();
        m_pGrid = World().GetDungeon(1)->GetGrid();
        ASSERT_NE(m_pGrid, nullptr);
        m_request.SetDungeon(1);
    }
    CNavCell* Cell(int32_t x, int32_t y) const { return m_pGrid->GetCellAt(x, y); }

    CNavMap* m_pGrid = nullptr;
    CBuildRequest m_request{m_pSession.get()};
};

TEST_F(BuildRequestTest, ANewOrderHoldsNothing)
{
    // Built without a session or a dungeon, so the values below come from construction alone and
    // not from the fixture's setup.
    const CBuildRequest fresh;
    EXPECT_FALSE(fresh.IsDone());
    EXPECT_EQ(fresh.GetDungeon(), 0);
    EXPECT_TRUE(fresh.GetDigPath().IsEmpty());
    EXPECT_TRUE(fresh.GetMarkedCells().IsEmpty());
    EXPECT_EQ(fresh.GetDirectionX(), 0);
    EXPECT_EQ(fresh.GetDirectionY(), 0);
    EXPECT_EQ(fresh.GetCurrentCell(), nullptr);
    EXPECT_EQ(fresh.GetStartCell(), nullptr);
    EXPECT_EQ(fresh.GetEndCell(), nullptr);
    EXPECT_EQ(fresh.GetTurnFlag(), 0);
    EXPECT_FALSE(fresh.IsTempUnavailable());
    EXPECT_FALSE(fresh.IsWaitingForBomb());
    EXPECT_EQ(fresh.GetZoneFlag(), 0);
    EXPECT_EQ(fresh.GetRequestId(), 0);
    EXPECT_EQ(fresh.GetParentRequestId(), 0);
    EXPECT_EQ(fresh.GetWorker(), 0);
    EXPECT_TRUE(fresh.IsAvailable());
}

// Runs every operation through a table on the one shared m_request. Each lambda checks its own
// return value, while the loop checks what was asserted during the call.
TEST_F(BuildRequestTest, OperationsAnOrderDoesNotGiveAssertOrAnswerTheirBaseValue)
{
    struct Case
    {
        const char* name;
        std::function<void(CBuildRequest&)> call;
        const char* message; // null: none
    };
    // Stays empty and is captured by reference, so it has to outlive the table that uses it.
    CBuildRequest::CellList cells;
    const Case cases[] = {
        {"GetClassId", [](CBuildRequest& r) { EXPECT_EQ(r.GetClassId(), 0u); },
         "You forgot to specify CLASS_ID for your virtual class"},
        {"FindPlacement", [this](CBuildRequest& r) { EXPECT_EQ(r.FindPlacement(1, Cell(1, 1)), nullptr); },
         "pure virtual"},
        {"MarkPreview", [this](CBuildRequest& r) { r.MarkPreview(1, Cell(1, 1), 0); }, "pure virtual"},
        {"CommitTo", [this](CBuildRequest& r) { EXPECT_TRUE(r.CommitTo(1, Cell(1, 1))); }, "pure virtual"},
        {"RegisterWorker", [](CBuildRequest& r) { r.RegisterWorker(5); }, "pure virtual"},
        {"ClearBuildMarks", [](CBuildRequest& r) { r.ClearBuildMarks(); }, "pure virtual"},
        {"ClearAllMarks", [](CBuildRequest& r) { r.ClearAllMarks(); }, nullptr},
        {"GetRoomType", [](CBuildRequest& r) { EXPECT_EQ(r.GetRoomType(), 0); }, "pure virtual"},
        {"UpdateGround", [this](CBuildRequest& r) { r.UpdateGround(&World().GetDigQuery()); },
         "pure virtual"},
        {"AssignZone", [&cells](CBuildRequest& r) { r.AssignZone(cells); }, "pure virtual"},
        {"ShowGhost", [](CBuildRequest& r) { r.ShowGhost(true); }, nullptr},
        {"SetStartCell", [this](CBuildRequest& r) { EXPECT_EQ(r.SetStartCell(1, Cell(2, 2)), 0); }, nullptr},
        {"SetEndCell", [this](CBuildRequest& r) { EXPECT_EQ(r.SetEndCell(1, Cell(2, 2)), 0); }, nullptr},
        {"UpdateBuildTime", [](CBuildRequest& r) { EXPECT_EQ(r.UpdateBuildTime(), 0.0f); }, "pure virtual"},
    };
    for (const Case& c : cases)
    {
        // Drops what earlier calls asserted, so the messages read below belong to this case alone.
        m_asserts.Clear();
        c.call(m_request);
        const std::vector<std::string> messages = m_asserts.Messages();
        // The whole list is compared: a case with a message must assert exactly once with exactly
        // that text, and a second assert would fail it too.
        if (c.message)
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.name;
        else
            EXPECT_TRUE(messages.empty()) << c.name;
    }
    // The SetStartCell and SetEndCell cases above both passed cell (2, 2) to this same order, so a
    // base that stored it would show here.
    EXPECT_EQ(m_request.GetStartCell(), nullptr) << "the base keeps no start cell";
    EXPECT_EQ(m_request.GetEndCell(), nullptr);
}

TEST_F(BuildRequestTest, AnOrderIsAvailableOnlyWhenNothingHoldsItBack)
{
    struct Case
    {
        const char* name;
        std::function<void(CBuildRequest&)> hold;
    };
    const Case cases[] = {
        {"done", [](CBuildRequest& r) { r.SetDone(true); }},
        {"worker", [](CBuildRequest& r) { r.SetWorker(7); }},
        {"temporarily unavailable", [](CBuildRequest& r) { r.SetTempUnavailable(true); }},
        {"waiting for a bomb", [](CBuildRequest& r) { r.SetWaitingForBomb(true); }},
    };
    for (const Case& c : cases)
    {
        // A new order for each case, so that exactly one condition holds it back and no earlier
        // one can hide a condition that has no effect.
        CBuildRequest request;
        EXPECT_TRUE(request.IsAvailable()) << c.name;
        c.hold(request);
        EXPECT_FALSE(request.IsAvailable()) << c.name;
    }
    CBuildRequest other;
    other.SetTurnFlag(1);
    other.SetZoneFlag(1);
    other.SetRequestId(4);
    EXPECT_TRUE(other.IsAvailable()) << "the other fields play no part";
}

// Each case starts with a worker, the unavailable flag and one dig cell. The worker is cleared in
// all three; the flag and the dig path are reset only when the order reopens.
TEST_F(BuildRequestTest, ReleasingTheWorkerReopensAnOrderThatIsNeitherDoneNorWaitingForABomb)
{
    struct Case
    {
        bool done;
        bool bomb;
        bool reopened;
    };
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}})
    {
        CBuildRequest request(m_pSession.get());
        request.SetDungeon(1);
        request.SetWorker(9);
        request.SetTempUnavailable(true);
        request.SetDone(c.done);
        request.SetWaitingForBomb(c.bomb);
        // Gives the path something to lose: an order that starts with an empty path could not show
        // whether the release cleared it.
        request.GetDigPath().Add(Cell(3, 3));
        request.ReleaseWorker();
        EXPECT_EQ(request.GetWorker(), 0) << c.done << c.bomb;
        // For a done order, reopened is false, so the flag must still be set and the path must
        // still hold (3, 3); for {false, false} both must be gone.
        EXPECT_EQ(request.IsTempUnavailable(), !c.reopened) << c.done << c.bomb;
        EXPECT_EQ(request.GetDigPath().IsEmpty(), c.reopened) << c.done << c.bomb;
    }
    EXPECT_TRUE(m_asserts.Messages().empty()) << "a player dungeon without a crafter is no fault";
}

// The base body of an order on dungeon 1: every field set to a value of its own.
void FillOrder(CBuildRequest& request, const CNavMap& grid)
{
    // The start and end cells are left unset on purpose of the layout below, where each takes a
    // single byte. Neighbouring flags differ (unavailable 1, bomb 0, zone 1), so swapping the bomb
    // flag with either one changes the bytes.
    request.SetDone(true);
    request.SetDungeon(1);
    request.GetDigPath().Add(grid.GetCellAt(2, 3));
    request.GetDigPath().Add(grid.GetCellAt(4, 5));
    request.GetMarkedCells().Add(grid.GetCellAt(6, 7));
    request.SetDirection(-1, 1);
    request.SetCurrentCell(grid.GetCellAt(8, 9));
    request.SetTurnFlag(2);
    request.SetTempUnavailable(true);
    request.SetWaitingForBomb(false);
    request.SetZoneFlag(1);
    // Four different bytes, so a wrong byte order shows; a repeated byte would hide it.
    request.SetRequestId(0x01020304);
    request.SetParentRequestId(-2);
    request.SetWorker(0xBEEF);
}

// Builds the expected stream by hand, independently of the order's own writer, so the save and the
// load test are both held to the same fixed layout.
Bytes OrderBytes()
{
    // The done flag and the dungeon number, one byte each.
    Bytes bytes = SerialTest::Stream({{1, 1}, {1, 1}});
    // Each pair is a value and its width in bytes. Negative numbers are given as 32-bit two's
    // complement: -1 is 0xFFFFFFFF and -2 is 0xFFFFFFFE. A single cell has a leading byte, 0 when
    // its x and y follow and 1 when it is null; list cells have no such byte. The body comes to 51
    // bytes.
    for (auto piece : std::initializer_list<std::pair<uint64_t, int>>{
             {2, 4},          {2, 2},          {3, 2},     {4, 2}, {5, 2}, // dig path: count, (2, 3), (4, 5)
             {1, 4},          {6, 2},          {7, 2},                     // marked cells: (6, 7)
             {0xFFFFFFFF, 4}, {1, 4},                                      // dx, dy
             {0, 1},          {8, 2},          {9, 2},                     // current cell (8, 9)
             {1, 1},          {1, 1},                                      // no start, no end cell
             {2, 1},          {1, 1},          {0, 1},     {1, 1},         // turn, unavailable, bomb, zone
             {0x01020304, 4}, {0xFFFFFFFE, 4}, {0xBEEF, 2}})
        SerialTest::Put(bytes, piece.first, piece.second);
    return bytes;
}

TEST_F(BuildRequestTest, TheBaseBodyIsSavedFieldByFieldInItsOrder)
{
    FillOrder(m_request, *m_pGrid);
    EXPECT_EQ(SerialTest::WriteBytes(m_request), OrderBytes());
}

TEST_F(BuildRequestTest, TheBaseBodyReadsBackOnTheGridOfItsDungeon)
{
    // Gets a session but no dungeon: the number comes from the stream, where it stands ahead of
    // the cells that need its grid.
    CBuildRequest read;
    read.SetSession(m_pSession.get());
    ASSERT_TRUE(SerialTest::ReadBytes(read, OrderBytes()));
    EXPECT_TRUE(read.IsDone());
    EXPECT_EQ(read.GetDungeon(), 1);
    // ASSERT rather than EXPECT, since the indexing below needs both entries to be there.
    ASSERT_EQ(read.GetDigPath().Count(), 2);
    EXPECT_EQ(read.GetDigPath()[0], Cell(2, 3));
    EXPECT_EQ(read.GetDigPath()[1], Cell(4, 5));
    ASSERT_EQ(read.GetMarkedCells().Count(), 1);
    EXPECT_EQ(read.GetMarkedCells()[0], Cell(6, 7));
    EXPECT_EQ(read.GetDirectionX(), -1);
    EXPECT_EQ(read.GetDirectionY(), 1);
    // Compares pointers, so the read must give the grid's own cell and not merely one with equal
    // coordinates.
    EXPECT_EQ(read.GetCurrentCell(), Cell(8, 9));
    EXPECT_EQ(read.GetStartCell(), nullptr);
    EXPECT_EQ(read.GetTurnFlag(), 2);
    EXPECT_TRUE(read.IsTempUnavailable());
    EXPECT_FALSE(read.IsWaitingForBomb());
    EXPECT_EQ(read.GetZoneFlag(), 1);
    EXPECT_EQ(read.GetRequestId(), 0x01020304);
    EXPECT_EQ(read.GetParentRequestId(), -2);
    EXPECT_EQ(read.GetWorker(), 0xBEEF);
}

TEST_F(BuildRequestTest, ACellOffItsDungeonsGridFailsTheRead)
{
    Bytes bytes = OrderBytes();
    // Offset 6 follows the done byte, the dungeon byte and the four-byte count. Only the low byte
    // of the two-byte x changes, from 2 to 64; the high byte stays 0.
    bytes[6] = 0x40; // the first dig cell's x: 64, beyond the 20 cells of the grid
    CBuildRequest read;
    read.SetSession(m_pSession.get());
    EXPECT_FALSE(SerialTest::ReadBytes(read, bytes));
    Bytes shortened = OrderBytes();
    // Cuts the two-byte worker id, the last field, in half: everything before it is still whole,
    // yet the read must fail.
    shortened.resize(shortened.size() - 1);
    CBuildRequest cut;
    cut.SetSession(m_pSession.get());
    EXPECT_FALSE(SerialTest::ReadBytes(cut, shortened));
}
} // namespace
