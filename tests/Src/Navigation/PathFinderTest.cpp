// The path-finding service: the queue and its free list, the per-step budget, the fringe
// search's paths (walls, diagonals, wall weight, unwalkable goals) and the save of a queue
// in the middle of a search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/FringeSearch.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavTestWorld.h"
#include "Src/Navigation/PathFinder.h"
#include "Support/AssertCapture.h"

using namespace Gnar;

namespace
{
// 12 cells wide and 9 high, with x to the right and y downwards from 0. The closed border keeps
// searches off the grid's edge, and the long corridors make them last many steps on a small
// budget.
const char* const kMaze = "############\n"
                          "#....#.....#\n"
                          "#.##.#.###.#\n"
                          "#.#..#...#.#\n"
                          "#.#.####.#.#\n"
                          "#.#......#.#\n"
                          "#.########.#\n"
                          "#..........#\n"
                          "############\n";

using Cells = std::vector<std::pair<int, int>>;

// Coordinates outlive the grid and can be compared between two grids, which cell pointers cannot.
Cells PathCoordinates(const Common::TArray<CNavCell*>& cells)
{
    Cells result;
    for (const CNavCell* cell : cells)
        result.emplace_back(cell->m_iX, cell->m_iY);
    return result;
}

// A world with one dungeon (index 1) and one unit (id 1) that owns its requests.
class PathFinderTest : public ::testing::Test
{
protected:
    // Calling it again frees the previous grid, so paths and cell references taken from that grid
    // must not be read any more.
    void Use(const std::string& cells) { m_pGrid = &m_world.AddDungeon(1, cells); }
    int32_t Index(int x, int y) const { return x + y * m_pGrid->GetWidth(); }
    // The unit (id) asks for a path from (x0, y0) to (x1, y1).
    CPathFindRequest* Ask(uint16_t id, int x0, int y0, int x1, int y1, float wallWeight = 0.0f)
    {
        NavTest::SCharacter& unit = m_world.AddCharacter(id, 1, x0, y0);
        // A unit that asks again reuses its request, so the pointer returned is the same as
        // before.
        if (!unit.m_pRequest)
            unit.m_pRequest = m_finder.AllocateRequest();
        // Both dungeon arguments are 1 here; a test that needs another target changes the request
        // after it is queued.
        m_finder.SubmitRequest(id, 1, unit.m_pRequest, wallWeight, Index(x0, y0), 1, Index(x1, y1));
        return unit.m_pRequest;
    }
    // Steps until the queue is empty; the number of steps.
    int RunToEnd()
    {
        int steps = 0;
        // The limit turns a search that never ends into a failed check instead of a hanging test.
        while (!m_finder.GetQueue().IsEmpty() && steps < 100000)
        {
            m_finder.Update();
            ++steps;
        }
        return steps;
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, while the finder can still take requests back. An
        // id may be listed twice and a unit's request may be null, so CancelRequest has to put up
        // with both.
        for (const uint16_t id : m_units)
            if (m_world.FindCharacter(id))
                m_finder.CancelRequest(m_world.Character(id).m_pRequest);
    }
    CPathFindRequest* AskTracked(uint16_t id, int x0, int y0, int x1, int y1, float wallWeight = 0.0f)
    {
        m_units.push_back(id);
        return Ask(id, x0, y0, x1, y1, wallWeight);
    }

    // Members are destroyed in reverse order, so the finder goes before the world and the scripts
    // it reads from.
    CLuaManager m_lua;
    NavTest::CTestWorld m_world;
    CNavMap* m_pGrid = nullptr;
    CPathFinder m_finder;
    std::vector<uint16_t> m_units;
};

bool AreNeighbours(const CNavCell& a, const CNavCell& b)
{
    // Corner contact counts as well; only the cell itself is excluded.
    return std::abs(a.m_iX - b.m_iX) <= 1 && std::abs(a.m_iY - b.m_iY) <= 1 && &a != &b;
}
} // namespace

TEST_F(PathFinderTest, APathRunsFromTheGoalBackToTheCellAfterTheStart)
{
    Use(".....\n");
    CPathFindRequest* request = AskTracked(1, 0, 0, 4, 0);
    // The default budget of 512 is ample for five cells, so one step completes the search.
    m_finder.Update();
    EXPECT_EQ(request->m_eState, EPathFindState::Success);
    EXPECT_EQ(PathCoordinates(request->m_aPath), (Cells{{4, 0}, {3, 0}, {2, 0}, {1, 0}}));
    EXPECT_TRUE(m_world.Character(1).m_bPathReady);
    EXPECT_TRUE(m_finder.GetQueue().IsEmpty());

    CPathFindRequest* still = AskTracked(2, 2, 0, 2, 0);
    m_world.Character(2).m_bPathReady = false;
    m_finder.Update();
    EXPECT_EQ(still->m_eState, EPathFindState::Success);
    EXPECT_TRUE(still->m_aPath.IsEmpty()) << "start = goal: the one cell is dropped";
    EXPECT_TRUE(m_world.Character(2).m_bPathReady);
}

TEST_F(PathFinderTest, PathsAroundWallsAreUnbrokenChains)
{
    Use(kMaze);
    CPathFindRequest* request = AskTracked(1, 1, 1, 4, 3);
    RunToEnd();
    ASSERT_EQ(request->m_eState, EPathFindState::Success);
    ASSERT_FALSE(request->m_aPath.IsEmpty());
    // Index 0 is the goal.
    EXPECT_EQ(request->m_aPath[0], m_pGrid->GetCellAt(4, 3));
    // The path leaves the start out, so the chain is checked from the start cell by hand.
    const CNavCell* previous = m_pGrid->GetCellAt(1, 1);
    // Runs backwards because the path is stored goal first: the last entry is the first step of
    // the unit.
    for (int32_t i = request->m_aPath.Count() - 1; i >= 0; --i)
    {
        const CNavCell* cell = request->m_aPath[i];
        EXPECT_TRUE(cell->IsNavigable());
        EXPECT_TRUE(AreNeighbours(*previous, *cell)) << i;
        previous = cell;
    }
}

TEST_F(PathFinderTest, AnUnwalkableGoalEndsOnAWalkableEdgeNeighbour)
{
    Use("....#\n.....\n");
    // Cell (4, 0) is a wall; the floor cells sharing an edge with it are (3, 0) and (4, 1).
    CPathFindRequest* straight = AskTracked(1, 0, 0, 4, 0);
    m_finder.Update();
    ASSERT_EQ(straight->m_eState, EPathFindState::Success);
    ASSERT_FALSE(straight->m_aPath.IsEmpty());
    const CNavCell& end = *straight->m_aPath[0];
    EXPECT_TRUE(end.IsNavigable());
    // A sum of 1 rules out (3, 1), which touches the goal only at a corner.
    EXPECT_EQ(std::abs(end.m_iX - 4) + std::abs(end.m_iY - 0), 1) << "an edge neighbour of the goal";

    // Starts on the lower row, where (3, 1) lies on the way and is close to the goal but must not
    // be taken as the end.
    CPathFindRequest* diagonal = AskTracked(2, 0, 1, 4, 0);
    m_finder.Update();
    ASSERT_EQ(diagonal->m_eState, EPathFindState::Success);
    const CNavCell& last = *diagonal->m_aPath[0];
    EXPECT_EQ(std::abs(last.m_iX - 4) + std::abs(last.m_iY - 0), 1);
    // Compares entry i with entry i - 1, so it has to stop before index 0.
    for (int32_t i = diagonal->m_aPath.Count() - 1; i > 0; --i)
        EXPECT_TRUE(AreNeighbours(*diagonal->m_aPath[i], *diagonal->m_aPath[i - 1]));

    Use(".#.\n###\n");
    CPathFindRequest* walled = AskTracked(3, 0, 0, 2, 1);
    m_world.Character(3).m_bPathReady = false;
    m_finder.Update();
    EXPECT_EQ(walled->m_eState, EPathFindState::Failed) << "no walkable edge neighbour";
    EXPECT_FALSE(m_world.Character(3).m_bPathReady);
    EXPECT_TRUE(m_finder.GetQueue().IsEmpty());
}

TEST_F(PathFinderTest, NoDiagonalStepPassesBetweenTwoWalls)
{
    Use(".#\n#.\n");
    // Start and goal are both floor and touch at a corner, with walls at (1, 0) and (0, 1).
    CPathFindRequest* blocked = AskTracked(1, 0, 0, 1, 1);
    m_finder.Update();
    EXPECT_EQ(blocked->m_eState, EPathFindState::Failed);

    Use(".#\n..\n");
    CPathFindRequest* around = AskTracked(2, 0, 0, 1, 1);
    m_finder.Update();
    ASSERT_EQ(around->m_eState, EPathFindState::Success);
    // The wall at (1, 0) is enough: the path takes two straight steps through (0, 1) instead of
    // one diagonal.
    EXPECT_EQ(PathCoordinates(around->m_aPath), (Cells{{1, 1}, {0, 1}}))
        << "one wall beside is enough to forbid it";
}

TEST_F(PathFinderTest, WallWeightDoublesAStepOntoACellNextToAWall)
{
    Use("#####\n#...#\n#####\n");
    const CNavCell& goal = *m_pGrid->GetCellAt(3, 1);
    AskTracked(1, 1, 1, 3, 1, 0.0f);
    m_finder.Update();
    // Two straight steps of cost 1 each.
    EXPECT_FLOAT_EQ(goal.m_fCost, 2.0f);
    // The same unit and the same grid, so this search overwrites the cost of the first and the
    // reference to the goal stays valid.
    AskTracked(1, 1, 1, 3, 1, 0.5f);
    m_finder.Update();
    // At weight 0.5 and wall distance 1 each step costs 2 instead of 1, so two steps make 4.
    EXPECT_FLOAT_EQ(goal.m_fCost, 4.0f) << "every floor cell here has wall distance 1";

    Use("......\n......\n......\n......\n......\n");
    AskTracked(2, 0, 0, 2, 2, 1.0f);
    m_finder.Update();
    // The cell is fetched anew because the reference above belonged to the replaced grid. Even
    // weight 1 adds nothing this far from walls: 2 x 1.4142 is about 2.83.
    EXPECT_FLOAT_EQ(m_pGrid->GetCellAt(2, 2)->m_fCost, 2.0f * CFringeSearch::kDiagonalCost)
        << "open floor: diagonal steps of 1.4142, walls far";
}

TEST_F(PathFinderTest, ABudgetOfOnePerStepFindsThePathOfALargeBudget)
{
    Use(kMaze);
    CPathFindRequest* quick = AskTracked(1, 1, 7, 6, 1);
    m_lua.SetFloatVar("NbPathFindStep", 1e6f); // clamped to 32767
    // The whole search fits into one step, which gives the uninterrupted path to compare with.
    EXPECT_EQ(RunToEnd(), 1);
    ASSERT_EQ(quick->m_eState, EPathFindState::Success);
    const Cells expected = PathCoordinates(quick->m_aPath);

    m_lua.SetFloatVar("NbPathFindStep", 1.0f);
    // A second unit with the same start and goal, so a difference in the path could only come from
    // the pauses between steps.
    CPathFindRequest* slow = AskTracked(2, 1, 7, 6, 1);
    const int steps = RunToEnd();
    EXPECT_GT(steps, 20) << "one expansion per step";
    ASSERT_EQ(slow->m_eState, EPathFindState::Success);
    EXPECT_EQ(PathCoordinates(slow->m_aPath), expected);
}

TEST_F(PathFinderTest, TheBudgetComesFromTheScriptVariableClampedTo16Bits)
{
    // Read before this test sets the variable, so this is the default.
    EXPECT_EQ(CPathFinder::ReadBudget(), 512);
    // Fractions are cut towards zero, so 12.9 gives 12 and -3.5 gives -3, and values beyond the
    // 16-bit range stop at its ends.
    const std::pair<float, int> cases[] = {{12.9f, 12},         {32767.0f, 32767}, {40000.0f, 32767},
                                           {-40000.0f, -32768}, {-3.5f, -3},       {0.0f, 0}};
    for (const auto& [value, budget] : cases)
    {
        m_lua.SetFloatVar("NbPathFindStep", value);
        EXPECT_EQ(CPathFinder::ReadBudget(), budget) << value;
    }
    Use("...\n");
    CPathFindRequest* request = AskTracked(1, 0, 0, 2, 0);
    m_lua.SetFloatVar("NbPathFindStep", 0.0f);
    m_finder.Update();
    // The request stays queued untouched, so the later step with a budget can still serve it.
    EXPECT_EQ(request->m_eState, EPathFindState::NotBegun) << "no budget, no search";
    // Set between two steps to show that the weight is read from the scripts when the search runs,
    // not when the finder or the request is made.
    m_lua.SetFloatVar("FringeH", 3.5f);
    m_lua.SetFloatVar("NbPathFindStep", 10.0f);
    m_finder.Update();
    EXPECT_EQ(request->m_eState, EPathFindState::Success);
    EXPECT_FLOAT_EQ(m_finder.GetSearcher().GetHeuristicWeight(), 3.5f);
}

TEST_F(PathFinderTest, ResubmittingAQueuedRequestKeepsItsPlace)
{
    Use(kMaze);
    // Small enough that the first request is still searching after one step.
    m_lua.SetFloatVar("NbPathFindStep", 2.0f);
    CPathFindRequest* first = AskTracked(1, 1, 1, 10, 7);
    CPathFindRequest* second = AskTracked(2, 1, 7, 10, 1);
    m_finder.Update();
    EXPECT_EQ(first->m_eState, EPathFindState::Searching);
    // The unit keeps its request, so this submits the pointer that is already at the head of the
    // queue.
    AskTracked(1, 1, 1, 4, 1); // the same unit asks again
    ASSERT_EQ(m_finder.GetQueue().Count(), 2);
    EXPECT_EQ(m_finder.GetQueue()[0], first);
    EXPECT_EQ(m_finder.GetQueue()[1], second);
    // The goal has changed, so what was searched so far is of no use and the search must begin
    // anew.
    EXPECT_EQ(first->m_eState, EPathFindState::NotBegun) << "it starts again";
    EXPECT_EQ(first->m_iGoalCell, Index(4, 1));
    RunToEnd();
    EXPECT_EQ(first->m_aPath[0], m_pGrid->GetCellAt(4, 1));
    EXPECT_EQ(second->m_aPath[0], m_pGrid->GetCellAt(10, 1));
}

TEST_F(PathFinderTest, RequestsComeFromTheFreeListAndGoBackOnce)
{
    CPathFindRequest* request = m_finder.AllocateRequest();
    EXPECT_EQ(request->m_uCharacterId, 0);
    EXPECT_EQ(request->m_iStartCell, 0);
    EXPECT_EQ(request->m_eState, EPathFindState::NotBegun);
    // Unit 9 is not in the world and no grid exists: queueing looks neither of them up, only a
    // step would.
    m_finder.SubmitRequest(9, 1, request, 0.0f, 0, 1, 0);
    EXPECT_EQ(m_finder.GetQueue().Count(), 1);
    m_finder.CancelRequest(request);
    m_finder.CancelRequest(request);
    EXPECT_TRUE(m_finder.GetQueue().IsEmpty());
    EXPECT_EQ(m_finder.GetFreeCount(), 1) << "a second cancel does not list it twice";
    // The cancelled request is handed out again instead of a new one being made.
    EXPECT_EQ(m_finder.AllocateRequest(), request);
    EXPECT_EQ(m_finder.GetFreeCount(), 0);
    // No unit holds this request, so TearDown would not hand it back.
    m_finder.CancelRequest(request);
}

TEST_F(PathFinderTest, BadRequestsFailAtOnce)
{
    Use("...\n");
    // Records the asserts that the damaged requests raise so that the test can look for their
    // texts.
    Common::CAssertCapture asserts;
    CPathFindRequest* outside = AskTracked(1, 0, 0, 2, 0);
    // Changed after submission, so the step meets the bad value. The grid has three cells, indexes
    // 0 to 2.
    outside->m_iGoalCell = 3;
    CPathFindRequest* otherDungeon = AskTracked(2, 0, 0, 2, 0);
    otherDungeon->m_iTargetDungeon = 4; // no gateway towards it
    // One step fails both requests: a failed one does not keep the next from being served.
    m_finder.Update();
    EXPECT_EQ(outside->m_eState, EPathFindState::Failed);
    EXPECT_EQ(otherDungeon->m_eState, EPathFindState::Failed);
    EXPECT_TRUE(asserts.Contains("index out of range"));

    m_world.SetGateway(1, 4, 1);
    // Submitting sets the target dungeon back to 1, so it has to be changed once more below.
    AskTracked(2, 0, 0, 2, 0);
    otherDungeon->m_iTargetDungeon = 4;
    m_finder.Update();
    ASSERT_EQ(otherDungeon->m_eState, EPathFindState::Success);
    // The gateway at cell 1 takes the place of the requested goal, cell 2.
    EXPECT_EQ(PathCoordinates(otherDungeon->m_aPath), (Cells{{1, 0}}))
        << "towards the gateway of the dungeon";

    CPathFindRequest* damaged = AskTracked(3, 0, 0, 2, 0);
    // A value the finder's switch has no case for.
    damaged->m_eState = EPathFindState(7);
    CPathFindRequest* next = AskTracked(4, 0, 0, 1, 0);
    asserts.Clear();
    m_finder.Update();
    EXPECT_TRUE(asserts.Contains("EPathFindState not in switch"));
    EXPECT_EQ(damaged->m_eState, EPathFindState::Failed);
    EXPECT_EQ(next->m_eState, EPathFindState::NotBegun) << "the step ends with the damaged request";
    // The following request needs a step of its own, although the budget would have allowed for it
    // before.
    m_finder.Update();
    EXPECT_EQ(next->m_eState, EPathFindState::Success);

    // A unit that lost its request before the path came.
    CPathFindRequest* orphan = AskTracked(5, 0, 0, 2, 0);
    // The finder still holds the request, but the unit no longer leads to it, so the finished path
    // cannot be delivered.
    m_world.Character(5).m_pRequest = nullptr;
    asserts.Clear();
    m_finder.Update();
    EXPECT_TRUE(asserts.Contains("NULL pointer!"));
    // Three cells means that the start is still in: a delivered path from 0 to 2 would have two.
    EXPECT_EQ(orphan->m_aPath.Count(), 3) << "its path is left alone";
    // TearDown finds requests through their units, and this unit has lost its own.
    m_finder.CancelRequest(orphan);
}

TEST_F(PathFinderTest, AQueueSavedMidSearchResumesToTheSamePathInAFreshGrid)
{
    Use(kMaze);
    CPathFindRequest* reference = AskTracked(1, 1, 7, 6, 1);
    RunToEnd();
    // Kept as coordinates because the same request is submitted again below and the result is
    // compared with a path in another grid.
    const Cells expected = PathCoordinates(reference->m_aPath);

    // Three expansions per step: after the two steps below the first search has begun but is far
    // from done, and the second request still waits.
    m_lua.SetFloatVar("NbPathFindStep", 3.0f);
    AskTracked(1, 1, 7, 6, 1);
    CPathFindRequest* waiting = AskTracked(2, 10, 1, 10, 7);
    m_finder.Update();
    m_finder.Update();
    ASSERT_EQ(reference->m_eState, EPathFindState::Searching);
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(m_finder);
    EXPECT_EQ(bytes[0], 1) << "the searcher's dungeon comes first";

    NavTest::CTestWorld fresh; // installs itself in place of the first world
    fresh.AddDungeon(1, kMaze);
    CPathFinder restored;
    ASSERT_TRUE(SerialTest::ReadBytes(restored, bytes));
    ASSERT_EQ(restored.GetQueue().Count(), 2);
    // Taken before the step, since a finished request leaves the queue and could not be found
    // there afterwards.
    CPathFindRequest* head = restored.GetQueue()[0];
    CPathFindRequest* second = restored.GetQueue()[1];
    EXPECT_EQ(head->m_eState, EPathFindState::NotBegun) << "a running search starts again";
    EXPECT_EQ(head->m_iGoalCell, reference->m_iGoalCell);
    EXPECT_EQ(restored.GetQueue()[1]->m_iStartCell, waiting->m_iStartCell);
    // The stream brings back the request but not the unit, so a unit of the same id has to hold it
    // for the path to be delivered.
    fresh.AddCharacter(1, 1, 1, 7).m_pRequest = head;
    m_lua.SetFloatVar("NbPathFindStep", 512.0f);
    restored.Update();
    ASSERT_EQ(head->m_eState, EPathFindState::Success);
    EXPECT_EQ(PathCoordinates(head->m_aPath), expected);
    Common::TArray<CPathFindRequest*> made;
    made.Add(head);
    made.Add(second);
    // The requests were created by the read and belong to no unit that TearDown goes through, so
    // they are deleted here.
    DeletePathFindRequests(made);
    Gnar::SetNavigationWorld(&m_world);
}

TEST_F(PathFinderTest, DamagedPathFinderStreamsFailAndLeaveAnEmptyQueue)
{
    Use(kMaze);
    // Leaves the search unfinished, so the stream also holds the searcher's state in mid-run.
    m_lua.SetFloatVar("NbPathFindStep", 3.0f);
    AskTracked(1, 1, 7, 6, 1);
    m_finder.Update();
    const SerialTest::Bytes good = SerialTest::WriteBytes(m_finder);
    // Tries every cut short of the full length, the empty stream included.
    for (size_t length = 0; length < good.size(); ++length)
    {
        CPathFinder restored;
        EXPECT_FALSE(
            SerialTest::ReadBytes(restored, SerialTest::Bytes(good.begin(), good.begin() + long(length))));
        EXPECT_TRUE(restored.GetQueue().IsEmpty());
        // The searcher must be reset as well, or it would keep a goal from a half-read state.
        EXPECT_EQ(restored.GetSearcher().GetGoalCell(), nullptr);
    }
    // The fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(122);
    for (int round = 0; round < 300; ++round)
    {
        SerialTest::Bytes bytes = good;
        // Both flips may hit the same bit and cancel out, which leaves a good stream; that is
        // allowed.
        for (int flips = 0; flips < 2; ++flips)
            bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
        CPathFinder restored;
        // Flipped bits may or may not be noticed. Only streams that were accepted go on to be
        // searched.
        if (!SerialTest::ReadBytes(restored, bytes))
            continue;
        // Collected before the steps, because finished requests leave the queue, and without
        // duplicates, so that each is deleted once.
        Common::TArray<CPathFindRequest*> made;
        for (CPathFindRequest* request : restored.GetQueue())
            if (made.Find(request) < 0)
                made.Add(request);
        // No result is checked, as damaged values may lead anywhere; the steps only have to run
        // through. The limit ends searches that would go on for long.
        for (int step = 0; step < 50 && !restored.GetQueue().IsEmpty(); ++step)
            restored.Update();
        DeletePathFindRequests(made);
    }
    SerialTest::Bytes elsewhere = good;
    // Byte 0 holds the searcher's dungeon, and this world has only dungeon 1.
    elsewhere[0] = 9; // the searcher's lists in a dungeon that does not exist
    CPathFinder restored;
    EXPECT_FALSE(SerialTest::ReadBytes(restored, elsewhere));
}
