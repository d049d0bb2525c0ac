// Repair and transport orders, the room actor, the achievement counters fed by game events, and
// what the unit and the controller offer the dungeon: skills, cancelled actions, the idle test.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerReplay.h"
#include "Src/Actors/Dungeon/AchievementRowsFixture.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Src/Session/SessionFixture.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// Fixture for the order, room and event tests. Each test starts from the world InitWorld builds
// and an empty notice list, then compares what the test host m_host recorded (notices, scripts,
// call names) with exact lists and counts, so a leftover record from the setup would fail it.
// Rooms come from AddRoom when a lookup by dungeon and id must find them.
class DungeonOrdersTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override
    {
        InitWorld();
        m_host.m_kNotices.clear(); // the starting room package's notices
    }
    // A room of dungeon index standing at the middle of cell (x, y) of its grid.
    CActorRoom* AddRoom(int8_t dungeon, uint16_t id, int32_t x, int32_t y)
    {
        // The position is taken from the dungeon's own grid, so looking up the cell under the room
        // leads back to (x, y).
        const CNavMap* grid = World().GetDungeon(dungeon)->GetGrid();
        CActorRoom* room =
            TestSupport::MakeTestRoomAt(World(), dungeon, "kitchen.room", 0, grid->CellToPosition(x, y));
        // Registering the room under its id is what lets CRepairRequest::GetRoom find it. The
        // caller gets a plain pointer and must not free it; rooms made without this step are held
        // by a unique_ptr in their tests.
        World().GetDungeon(dungeon)->AddRoom(room, id);
        return room;
    }
};

TEST_F(DungeonOrdersTest, ATransportOrderEndsInStateThreeOrInStateTwoWithoutAWorker)
{
    struct Case
    {
        int32_t state;
        uint16_t worker;
        bool finished;
    };
    // The worker matters in state 2: with worker 5 the order is still open, with worker 0 it is
    // finished. State 3 is finished with or without a worker, and state 0 without a worker is not.
    for (const Case c : {Case{0, 0, false}, Case{1, 5, false}, Case{2, 5, false}, Case{2, 0, true},
                         Case{3, 5, true}, Case{3, 0, true}})
    {
        CTransportRequest request(&World());
        request.SetState(c.state);
        request.SetWorker(c.worker);
        request.SetLife(10.0f);
        // The step is larger than the life set above and the state still stays as set, so
        // IsFinished is judged on the case's own state and worker.
        request.Step(50.0f); // no coroutine: nothing runs
        EXPECT_EQ(request.GetState(), c.state);
        EXPECT_EQ(request.IsFinished(), c.finished) << c.state << " " << c.worker;
    }
}

TEST_F(DungeonOrdersTest, OrdersSaveTheirFieldsInOrder)
{
    // An order of no world: its thirteen fields, the coroutine a null reference.
    CTransportRequest transport;
    transport.SetId(0x1234);
    transport.SetState(2);
    transport.SetWorker(9);
    transport.SetItemKind(3);
    transport.SetLife(1.5f);
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(transport);
    // Each pair is a value and its width in bytes, 48 bytes in all. The fields set above have
    // different values, so two swapped fields would show; the item kind (3) comes before the state
    // (2), and the life is compared by its bit pattern.
    EXPECT_EQ(bytes, SerialTest::Stream({{0x1234, 4},
                                         {9, 2},
                                         {0, 1},
                                         {0, 4},
                                         {0, 4},
                                         {0, 1},
                                         {0, 4},
                                         {0, 4},
                                         {3, 4},
                                         {2, 4},
                                         {0, 8},
                                         {std::bit_cast<uint32_t>(1.5f), 4},
                                         {0, 4}}));
    CTransportRequest read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    EXPECT_EQ(read.GetId(), 0x1234);
    EXPECT_EQ(read.GetWorker(), 9);
    EXPECT_EQ(read.GetState(), 2);
    EXPECT_EQ(read.GetItemKind(), 3);
    EXPECT_FLOAT_EQ(read.GetLife(), 1.5f);
    EXPECT_FALSE(read.IsAvailable()) << "not saved";

    // The two constructor arguments frame the record: dungeon 1 is its first byte and room 0x0506
    // its last two. Id, worker and the finished flag lie between them, ten bytes in all.
    CRepairRequest repair(m_pSession.get(), 1, 0x0506);
    repair.SetId(3);
    repair.SetFinished(true);
    repair.SetWorker(7);
    const SerialTest::Bytes saved = SerialTest::WriteBytes(repair);
    EXPECT_EQ(saved, SerialTest::Stream({{1, 1}, {3, 4}, {7, 2}, {1, 1}, {0x0506, 2}}));
    CRepairRequest readRepair;
    ASSERT_TRUE(SerialTest::ReadBytes(readRepair, saved));
    EXPECT_EQ(readRepair.GetWorker(), 7);
    EXPECT_EQ(readRepair.GetId(), 3);
    EXPECT_TRUE(readRepair.IsFinished());
}

TEST_F(DungeonOrdersTest, ARepairOrderFindsItsRoomWhileTheRoomExists)
{
    CActorRoom* room = AddRoom(1, 6, 2, 3);
    CRepairRequest repair(m_pSession.get(), 1, 6);
    EXPECT_EQ(repair.GetRoom(), room);
    // The same room id under another dungeon finds nothing: the lookup needs both the dungeon and
    // the id.
    CRepairRequest elsewhere(m_pSession.get(), 2, 6);
    EXPECT_EQ(elsewhere.GetRoom(), nullptr);
    World().GetDungeon(1)->DeleteRooms();
    // The same order that gave the room above now gives null, so it looks the room up at each call
    // instead of keeping a pointer. Callers must expect null once a room is gone.
    EXPECT_EQ(repair.GetRoom(), nullptr);
}

TEST_F(DungeonOrdersTest, ARoomStandsOnTheCellUnderItsPosition)
{
    const CActorRoom* room = AddRoom(2, 11, 7, 4);
    const CNavMap* grid = World().GetDungeon(2)->GetGrid();
    EXPECT_EQ(room->GetRoomCell(), grid->GetCellAt(7, 4));
    EXPECT_EQ(room->GetId(), 11);
    // This room is not added to the dungeon, so the test owns it. Its x of -90000 lies off the
    // grid, and such a room has a null cell instead of the nearest one.
    std::unique_ptr<CActorRoom> outside(
        TestSupport::MakeTestRoom(World(), 2, "kitchen.room", 0, {-90000.0f, 0.0f, 0.0f}));
    EXPECT_EQ(outside->GetRoomCell(), nullptr);
}

TEST_F(DungeonOrdersTest, ARoomMadeFromItsLevelNodeTakesItsSheetByTheNodesNameAndStandsUnderItsPosition)
{
    const CNavMap* grid = World().GetDungeon(1)->GetGrid();
    const Common::FixedVector3 centre = grid->CellToPosition(5, 6);
    std::unique_ptr<CActorRoom> room(TestSupport::MakeTestRoomAt(World(), 1, "treasury.room", 0, centre));
    EXPECT_EQ(room->GetSheetName(), "treasury.room");
    EXPECT_EQ(room->GetRoomType(), CActorRoom::kTypeTreasure) << "the sheet's kind";
    EXPECT_STREQ(room->GetScriptName(), "Treasury");
    EXPECT_EQ(room->GetRoomCell(), grid->GetCellAt(5, 6));
}

TEST_F(DungeonOrdersTest, AHighlightIsPostedOnceAndOnlyForTheLocalPlayerInPlay)
{
    CActorRoom* local = AddRoom(1, 6, 2, 3);
    local->SetHighlighted(true);
    // Three calls leave one notice: the second call finds the highlight set, and the call with
    // false neither clears it nor posts anything.
    local->SetHighlighted(true);
    local->SetHighlighted(false); // set already: kept
    EXPECT_TRUE(local->IsHighlighted());
    ASSERT_EQ(m_host.m_kNotices.size(), 1u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, 21);
    EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 1);
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, 6);
    // Same id and same cell as the first room, so only the dungeon index can make the difference.
    CActorRoom* remote = AddRoom(2, 6, 2, 3);
    remote->SetHighlighted(true);
    EXPECT_FALSE(remote->IsHighlighted()) << "another player's room is left alone";
    EXPECT_EQ(m_host.m_kNotices.size(), 1u);
    m_host.m_bGuiInPlay = false;
    // A fresh room is needed here: room 6 is highlighted already and would post nothing on any
    // screen.
    CActorRoom* menus = AddRoom(1, 7, 2, 4);
    menus->SetHighlighted(true);
    EXPECT_FALSE(menus->IsHighlighted()) << "outside the play screen";
    EXPECT_EQ(m_host.m_kNotices.size(), 1u);
}

TEST_F(DungeonOrdersTest, GameEventsFeedTheOpenRecordsOfTheirClassTypeAndFilter)
{
    DungeonTest::CTestAchievements counters;
    counters.m_rows.Setup(&World(), 1);
    // The arguments are class, type, filter, goal and whether only distinct objects count. The
    // first row therefore waits for a total of 10 from events of class 2, type 12, filter 0.
    ASSERT_TRUE(counters.Add(2, 12, 0, 10, false)); // dug cells
    ASSERT_TRUE(counters.Add(2, 13, 0, 2, true));   // distinct rooms built
    ASSERT_TRUE(counters.Add(4, 23, 2, 1, false));  // reaching level 2
    EXPECT_FALSE(counters.Add(5, 1, 0, 1, false));
    CDungeonAchievements& rows = counters.m_rows;
    // After class and type come the amount, the object and the filter. Of these three events only
    // the first matches the row in full, so the value is 4 and not 12.
    rows.OnEvent(2, 12, 4, 0, 0);
    rows.OnEvent(2, 12, 4, 0, 1); // another filter
    rows.OnEvent(3, 12, 4, 0, 0); // another class
    EXPECT_EQ(counters.GetRow(2)[0]->m_iValue, 4);
    // 4 + 6 reaches the goal of 10 and completes the record; the same event once more would make
    // 16 but no longer counts.
    rows.OnEvent(2, 12, 6, 0, 0);
    EXPECT_TRUE(counters.GetRow(2)[0]->m_bDone);
    rows.OnEvent(2, 12, 6, 0, 0);
    EXPECT_EQ(counters.GetRow(2)[0]->m_iValue, 10) << "a completed record stays";

    // A distinct record counts objects, not events: 0xAAAA twice gives 1, and 0xBBBB brings the
    // second object that the goal of 2 needs.
    rows.OnEvent(2, 13, 1, 0xAAAA, 0);
    rows.OnEvent(2, 13, 1, 0xAAAA, 0); // the same room again
    EXPECT_EQ(counters.GetRow(2)[1]->m_iValue, 1);
    EXPECT_FALSE(counters.GetRow(2)[1]->m_bDone);
    rows.OnEvent(2, 13, 1, 0xBBBB, 0);
    EXPECT_TRUE(counters.GetRow(2)[1]->m_bDone);
    // The level reached travels as the filter: 1 does not match the row's 2, so the record stays
    // open until the next event.
    rows.OnEvent(4, 23, 1, 0, 1);
    EXPECT_FALSE(counters.GetRow(4)[0]->m_bDone);
    rows.OnEvent(4, 23, 1, 0, 2);
    EXPECT_TRUE(counters.GetRow(4)[0]->m_bDone);
    EXPECT_TRUE(counters.GetRow(9).IsEmpty());
}

TEST_F(DungeonOrdersTest, RecordGameEventReachesTheAchievementsOfTheDungeonOfThatIndex)
{
    DungeonTest::CTestAchievements first;
    DungeonTest::CTestAchievements second;
    for (DungeonTest::CTestAchievements* counters : {&first, &second})
        counters->Add(2, 12, 0, 100, false);
    first.Attach(World(), 1);
    second.Attach(World(), 2);
    // Here the dungeon index follows class and type, then the amount: 5 + 3 gives the second
    // dungeon 8, while the identical row of the first stays at 0.
    RecordGameEvent(World(), 2, 12, 2, 5, 0, 0);
    RecordGameEvent(World(), 2, 12, 2, 3, 0, 0);
    RecordGameEvent(World(), -1, 12, 2, 3, 0, 0); // no class: no achievement counts it
    RecordGameEvent(World(), 2, 12, 9, 5, 0, 0);  // no dungeon 9
    EXPECT_EQ(first.GetRow(2)[0]->m_iValue, 0);
    EXPECT_EQ(second.GetRow(2)[0]->m_iValue, 8);
    // The host is told of all four events, even those with no class or no dungeon to count them.
    EXPECT_EQ(m_host.Names("RecordGameEvent").size(), 4u);
    // The counters are locals and end before the fixture's world does, so they are detached from
    // it first.
    DungeonTest::CTestAchievements::Detach(World(), 1);
    DungeonTest::CTestAchievements::Detach(World(), 2);
    RecordGameEvent(World(), 2, 12, 1, 5, 0, 0); // a dungeon without achievements: nothing to feed
    EXPECT_EQ(first.GetRow(2)[0]->m_iValue, 0);
}

TEST_F(DungeonOrdersTest, AUnitStartsItsSkillScriptWithTheGivenIntegers)
{
    CActorCharacter* worker = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
    ASSERT_NE(worker, nullptr);
    const std::string id = std::to_string(worker->GetId());
    m_host.m_kScripts.clear();
    CLuaParamsInts params;
    // The number of parameters is set before the parameters themselves; they reach the script in
    // index order, as in "(id,17)".
    params.SetNumParams(2);
    params.SetParam(0, worker->GetId());
    params.SetParam(1, 17);
    worker->AddThread("SkillBuild", params, true);
    EXPECT_STREQ(worker->GetCurrentSkill(), "SkillBuild");
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{"Script:SkillBuild(" + id + ",17)"});
    m_host.m_kScripts.clear();
    // Stopping ends the move coroutine and starts its function again; the action goes on.
    worker->StopMove();
    EXPECT_EQ(m_host.m_kScripts, (std::vector<std::string>{"Script:SkillMoveAlwaysCancel(" + id + ")",
                                                           "Script:SkillMoveAlways(" + id + ")"}));
    EXPECT_STREQ(worker->GetCurrentSkill(), "SkillBuild");
    m_host.m_kScripts.clear();
    // Cancelling runs the function named after the skill with "Cancel" added. Afterwards the skill
    // name is an empty string, not null, and the action is null.
    worker->CancelCurrentAction();
    EXPECT_STREQ(worker->GetCurrentSkill(), "");
    EXPECT_EQ(worker->GetAction(), nullptr);
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{"Script:SkillBuildCancel(" + id + ")"});
    // This list was not cleared with the scripts, so it covers the whole test. The first
    // CancelCurrentAction comes from inside AddThread, which cancels before it starts the new
    // skill; with no skill running, that cancel started no script.
    const std::vector<std::string> calls = m_host.Names("Character::");
    EXPECT_EQ(calls, (std::vector<std::string>{"Character::AddThread", "Character::CancelCurrentAction",
                                               "Character::StopMove", "Character::CancelCurrentAction"}));
}

TEST(ControllerIdleTest, OnlyTheIdleStateIsIdle)
{
    CStateControllerIdle idle;
    CStateControllerReplay replay;
    EXPECT_TRUE(IsControllerIdle(&idle));
    EXPECT_FALSE(IsControllerIdle(&replay));
    // A controller without a state counts as not idle, so callers may pass null.
    EXPECT_FALSE(IsControllerIdle(nullptr));
}
} // namespace
