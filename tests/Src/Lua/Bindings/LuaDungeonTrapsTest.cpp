// The trap script functions on the room-build fixture's world: traps made, queried, switched
// and destroyed, the wall cells a trap will take, the faults of bad names, cells and owners,
// and the wait of a script for the place of a trap the local player chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerPoseTrap.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
using Cells = std::vector<std::pair<int, int>>;

class LuaDungeonTrapsTest : public LuaTest::CLuaWorldTest
{
protected:
    // The base set-up runs first, so the grid laid here is the one the tests read through Grid(),
    // At() and Index().
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        SetOpenGrid(12);
    }
    // Gives the id of a database sheet as decimal text, ready to be spliced into the text of a Lua
    // call.
    std::string Recipe(const char* name) { return std::to_string(m_manager.SheetNameToId(name)); }
    // The cells that carry TrapWall, row by row.
    Cells Marked()
    {
        // The outer loop runs over y and the inner one over x, so the result is in row order.
        // Vectors compare element by element, which is why expected lists go through Sorted first.
        Cells cells;
        for (int32_t y = 0; y < Grid().GetHeight(); ++y)
            for (int32_t x = 0; x < Grid().GetWidth(); ++x)
                if (At(x, y)->HasFlags(TrapWall))
                    cells.push_back({x, y});
        return cells;
    }
    // Takes the id as the text a Lua call returned. std::stoi throws on text that is not a number,
    // and "0" would be looked up like any other id, so callers check for "0" before they use the
    // pointer.
    CActorTrap* TrapOf(const std::string& id) { return World().GetTrap(std::stoi(id)); }
};

// Puts cells in the row order that Marked produces, so a case may list them in any order. The
// usual order of pairs would not do: it puts {3, 4} before {4, 3}, while row order puts {4, 3}
// first because its y is smaller.
Cells Sorted(Cells cells)
{
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b)
              { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return cells;
}

TEST_F(LuaDungeonTrapsTest, ATrapKeepsItsSignedAngleAndItsSheetName)
{
    struct Case
    {
        const char* call;
        int32_t angle;
        const char* sheet;
    };
    // The %d in each call is where Call puts the cell index. Whole turns drop out and the sign
    // stays: 450 ends as 90 and -450 as -90, not 270. The dungeon and owner given as 1.9 are read
    // as 1, so they are cut and not rounded. A name with or without its ".trap" ending finds the
    // same sheet.
    const Case cases[] = {
        {"dkCreateTrap(1, 1, 'spikes', %d, -90)", -90, "spikes.trap"},
        {"dkCreateTrap(1, 1, 'spikes', %d)", 0, "spikes.trap"},
        {"dkCreateTrap(1, 1, 'spikes.trap', %d, 450)", 90, "spikes.trap"},
        {"dkCreateTrap(1.9, 1.9, 'flamewall', %d, -450)", -90, "flamewall.trap"},
    };
    for (const Case& c : cases)
    {
        const std::string id = Call(c.call, Index(4, 4));
        // "0" is the answer of a refused creation. The check is fatal because the lines below
        // follow the trap pointer.
        ASSERT_NE(id, "0") << c.call;
        const CActorTrap* trap = TrapOf(id);
        ASSERT_NE(trap, nullptr) << c.call;
        EXPECT_EQ(trap->GetAngle(), c.angle) << c.call;
        EXPECT_STREQ(trap->GetSheetName(), c.sheet) << c.call;
        EXPECT_EQ(trap->GetDungeon(), 1) << c.call;
        EXPECT_EQ(trap->GetOwner(), 1) << c.call;
        EXPECT_EQ(Lua("dkGetTrapCell(" + id + ")"), std::to_string(Index(4, 4)));
        // Find gives a position in the owner's list, and 0 is a valid one, so the test is for 0 or
        // more and not for a true value.
        EXPECT_GE(Dungeon().GetTrapIds().Find(uint16_t(std::stoi(id))), 0) << "the owner lists it";
    }
    EXPECT_EQ(m_asserts.Count(), 0u);
    // The second way to make a trap: the recipe's id leads to the trap sheet, and the rest of the
    // arguments keep their order.
    const std::string made =
        Call("dkCreateTrapFromRecipeId(1, 1, " + Recipe("flamewall.recipetrap") + ", %d, 90)", Index(5, 5));
    ASSERT_NE(made, "0");
    EXPECT_STREQ(TrapOf(made)->GetSheetName(), "flamewall.trap");
    EXPECT_EQ(Lua("dkGetTrapType(" + made + ")"), "3");
    // An id that no trap has answers 0 from both getters. For the cell this is no proof that the
    // trap is missing, since a trap can stand on cell 0, as the short call in the next test shows.
    EXPECT_EQ(Lua("dkGetTrapType(4242)"), "0");
    EXPECT_EQ(Lua("dkGetTrapCell(4242)"), "0");
}

TEST_F(LuaDungeonTrapsTest, NoTrapIsMadeFromABadNameCellOwnerOrArguments)
{
    struct Case
    {
        std::string call;
        const char* message;
    };
    const std::string cell = std::to_string(Index(4, 4));
    const Case cases[] = {
        {"dkCreateTrap(1, 1, 'nosuch', " + cell + ")", "No trap sheet of that name: no trap made"},
        {"dkCreateTrapFromRecipeId(1, 1, 4242, " + cell + ")", "No trap sheet for that recipe: no trap made"},
        {"dkCreateTrap(1, 0, 'spikes', " + cell + ")",
         "Specified ID does not correpond to a player dungeon! Imminent crash!"},
        {"dkCreateTrap(1, 1, 'spikes', 99999)", "index out of range"},
        {"dkCreateTrap(1, 1, {}, " + cell + ")", "dkCreateTrap: Bad arguments"},
    };
    for (const Case& c : cases)
    {
        // Without this, Contains could find a message left by an earlier case.
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), "0") << c.call;
        EXPECT_TRUE(m_asserts.Contains(c.message)) << c.call;
        // The count is compared with 0 and not with an earlier value, which holds because no case
        // in the table makes a trap. The one call that does make a trap therefore has to stay
        // after the loop.
        EXPECT_EQ(World().GetTraps().Count(), 0) << c.call;
        EXPECT_EQ(Dungeon().GetTrapIds().Count(), 0) << c.call;
    }
    // A short call shows its message and goes on with the missing cell read as 0.
    m_asserts.Clear();
    const std::string id = Lua("dkCreateTrap(1, 1, 'spikes')");
    EXPECT_TRUE(m_asserts.Contains("dkCreateTrap: Bad arguments"));
    ASSERT_NE(id, "0");
    EXPECT_EQ(TrapOf(id)->GetCell(), 0);
}

TEST_F(LuaDungeonTrapsTest, FlagsCountsAndDestructionOfATrap)
{
    const std::string id = Call("dkCreateTrap(1, 1, 'spikes', %d)", Index(4, 4));
    ASSERT_NE(id, "0");
    const CActorTrap* trap = TrapOf(id);
    EXPECT_EQ(Lua("dkIsTrapActive(" + id + ")"), "false");
    EXPECT_EQ(Lua("dkHasTrapBeenActivated(" + id + ")"), "false");
    Lua("dkSetTrapActive(" + id + ", true)");
    EXPECT_TRUE(trap->IsActive());
    EXPECT_EQ(Lua("dkIsTrapActive(" + id + ")"), "true");
    // The trap is active at this point, so ending up inactive shows that the missing flag switches
    // it off and does not leave it as it was.
    Lua("dkSetTrapActive(" + id + ")");
    EXPECT_FALSE(trap->IsActive()) << "a missing flag reads false";
    EXPECT_EQ(Lua("dkIsTrapActive(4242)"), "false");
    EXPECT_EQ(Lua("dkHasTrapBeenActivated(4242)"), "false");

    // Without trigger or action cells nobody stands on it; without the trap no value at all.
    EXPECT_EQ(Lua("type(dkGetCharactersOnTrap(" + id + "))"), "table");
    // The length operator would raise an error on nil, so 0 here also shows that an unknown trap
    // still gives a table.
    EXPECT_EQ(Lua("#dkGetCharactersOnTrap(4242)"), "0");
    // select('#', ...) counts the values returned, which tells no value at all (0) from a single
    // nil or an empty table (1).
    EXPECT_EQ(Lua("select('#', dkGetTrapActionCells(4242))"), "0");
    EXPECT_EQ(Lua("select('#', dkGetTrapActionCells(" + id + "))"), "1");

    // The starting value is read first, so the check rests only on the two changes: -3 and then 5
    // make 2 more.
    const int32_t adjustment = Dungeon().GetTrapCountAdjustment();
    Lua("dkAlterTrapCount(1, -3)");
    Lua("dkAlterTrapCount(1, 5)");
    EXPECT_EQ(Dungeon().GetTrapCountAdjustment(), adjustment + 2);
    // Far past either end the adjustment and the count stop there.
    Lua("dkAlterTrapCount(1, 2147483647)");
    // The second call starts from the upper limit and must stay there; plain 32-bit addition would
    // leave the range.
    Lua("dkAlterTrapCount(1, 2147483647)");
    EXPECT_EQ(Dungeon().GetTrapCountAdjustment(), 2147483647);
    EXPECT_EQ(Dungeon().GetTrapCount(), 2147483647);
    // Three calls are needed to pass the lower end. From 2147483647 the first gives 0, the second
    // -2147483647, and the third would go to -4294967294 but stops at -2147483648.
    for (int i = 0; i < 3; ++i)
        Lua("dkAlterTrapCount(1, -2147483647)");
    // The lowest 32-bit value is written as a subtraction because 2147483648 on its own does not
    // fit a 32-bit int.
    EXPECT_EQ(Dungeon().GetTrapCountAdjustment(), -2147483647 - 1);
    m_asserts.Clear();
    Lua("dkAlterTrapCount(300, 5)");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));

    m_asserts.Clear();
    Lua("dkActivateTrap(4242)");
    // Comparing the whole list asks for exactly this one message, where Contains would let others
    // pass.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Trap not found"});

    // A free id is queued and nothing else changes; the trap's own id takes it out at the step.
    Lua("dkDestroyTrap(4242)");
    EXPECT_EQ(World().GetTraps().Count(), 1);
    EXPECT_EQ(Dungeon().GetTrapIds().Count(), 1);
    World().Step(50.0f);
    EXPECT_EQ(World().GetTraps().Count(), 1);
    Lua("dkDestroyTrap(" + id + ")");
    // Destruction has two stages: the owner's list loses the id during the call, while the world
    // keeps the trap until its next Step. The trap pointer taken at the top is not used after that
    // step.
    EXPECT_EQ(Dungeon().GetTrapIds().Count(), 0) << "it leaves its owner's list at once";
    World().Step(50.0f);
    EXPECT_EQ(World().GetTraps().Count(), 0);
    EXPECT_EQ(Lua("dkGetTrapCell(" + id + ")"), "0");
}

TEST_F(LuaDungeonTrapsTest, TheCellsATrapWillTakeCarryTrapWall)
{
    // The cells may stand in any order. A null message means that the call must raise none.
    struct Case
    {
        int32_t type;
        int x, y, angle;
        Cells cells;
        const char* message;
    };
    // A ground trap takes the 3 by 3 block around its cell, cut at the grid's edge, so (0, 0)
    // keeps four cells. A wall trap takes three in a line, along x at 0 and 180 and along y at 90
    // and 270; at another angle just its own cell is marked. A double wall takes two lines of
    // three, two cells away on either side: x = 2 and 6 at 0, y = 2 and 6 at 90. At 180 it has the
    // cells of 90, so its angles do not pair up as those of the wall trap do.
    const Case cases[] = {
        {TrapTypeGround,
         4,
         4,
         0,
         {{3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}, {3, 5}, {4, 5}, {5, 5}},
         nullptr},
        {TrapTypeGround, 0, 0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, nullptr},
        {TrapTypeWall, 4, 4, 0, {{3, 4}, {4, 4}, {5, 4}}, nullptr},
        {TrapTypeWall, 4, 4, 180, {{3, 4}, {4, 4}, {5, 4}}, nullptr},
        {TrapTypeWall, 4, 4, 90, {{4, 3}, {4, 4}, {4, 5}}, nullptr},
        {TrapTypeWall, 4, 4, 270, {{4, 3}, {4, 4}, {4, 5}}, nullptr},
        {TrapTypeWall, 4, 4, 45, {{4, 4}}, "Rotation not in switch"},
        {TrapTypeDoubleWall, 4, 4, 0, {{2, 3}, {6, 3}, {2, 4}, {6, 4}, {2, 5}, {6, 5}}, nullptr},
        {TrapTypeDoubleWall, 4, 4, 90, {{3, 2}, {4, 2}, {5, 2}, {3, 6}, {4, 6}, {5, 6}}, nullptr},
        {TrapTypeDoubleWall, 4, 4, 180, {{3, 2}, {4, 2}, {5, 2}, {3, 6}, {4, 6}, {5, 6}}, nullptr},
        {TrapTypeMobile, 4, 4, 0, {}, "TrapType not in switch"},
        {TrapTypeWaypoint, 4, 4, 0, {}, "TrapType not in switch"},
    };
    CDataSheet_Trap* spikes = Gnar::GetSheet<CDataSheet_Trap>(&m_manager, "spikes.trap");
    ASSERT_NE(spikes, nullptr);
    const std::string recipe = Recipe("spikes.recipetrap");
    for (const Case& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.angle));
        // The type is written into the loaded sheet itself, so the one recipe and the one name
        // serve for every type in the table. It has to be set before the marking call and stay the
        // same until the clearing call.
        spikes->TrapType = c.type;
        m_asserts.Clear();
        Lua("dkSetTrapBuildCells(" + recipe + ", 1, " + std::to_string(Index(c.x, c.y)) + ", " +
            std::to_string(c.angle) + ")");
        // Equality works both ways: a missing cell fails, and so does an extra one.
        EXPECT_EQ(Marked(), Sorted(c.cells));
        if (c.message)
            EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message});
        else
            EXPECT_EQ(m_asserts.Count(), 0u);
        // Clearing takes its arguments in another order than marking, and the trap by sheet name
        // instead of recipe id. Cell and angle are those of the marking call, so the same set of
        // cells is worked out again.
        Lua("dkClearTrapBuildCells(1, " + std::to_string(Index(c.x, c.y)) + ", 'spikes', " +
            std::to_string(c.angle) + ")");
        EXPECT_EQ(Marked(), Cells{}) << "clearing takes them all off";
    }
}

TEST_F(LuaDungeonTrapsTest, BuildCellsOfNoSheetOrBadArgumentsMarkNothing)
{
    const std::string cell = std::to_string(Index(4, 4));
    struct Case
    {
        std::string call;
        const char* message;
        size_t marked; // after the call; a short call goes on with the missing angle as 0
    };
    // The cases run in order and build on each other, because the marks stay on the grid between
    // them. The short marking call leaves nine cells, the unknown name clears none of them, and
    // the short clearing call takes them off at angle 0. In the last case the flag is the number
    // 1, which is refused where true or false is taken.
    const Case cases[] = {
        {"dkSetTrapBuildCells(4242, 1, " + cell + ", 0)", "No trap sheet for that recipe: no cell marked", 0},
        {"dkSetTrapBuildCells(" + Recipe("spikes.recipetrap") + ", 1, " + cell + ")",
         "dkSetTrapBuildCells: Bad Arguments", 9},
        {"dkClearTrapBuildCells(1, " + cell + ", 'nosuch', 0)", "No trap sheet of that name: no cell cleared",
         9},
        {"dkClearTrapBuildCells(1, " + cell + ", 'spikes')", "dkClearTrapBuildCells: Bad Arguments", 0},
        {"dkPlayTrapAnim(1, 'idle', 1, true)", "dkPlayTrapAnim: Bad Arguments", 0},
        {"dkSetTrapActive(1, 1)", "dkSetTrapActive: Bad arguments", 0},
    };
    for (const Case& c : cases)
    {
        // Only the messages are reset here; the marks must carry over to the next case.
        m_asserts.Clear();
        Lua(c.call);
        EXPECT_TRUE(m_asserts.Contains(c.message)) << c.call;
        EXPECT_EQ(Marked().size(), c.marked) << c.call;
    }
}

// A script coroutine that waits for the place of a trap and keeps the answer.
class LuaTrapPoseTest : public LuaDungeonTrapsTest
{
protected:
    void SetUp() override
    {
        LuaDungeonTrapsTest::SetUp();
        // SetCurrent hands back the manager that was current before, kept so that TearDown can put
        // it back.
        m_pOuter = CLuaManager::SetCurrent(&m_lua);
        // The braces collect whatever number of values the wait returns. The assignment happens
        // only once the wait has returned, so a global that is still nil means the script was not
        // resumed.
        Run("function Pose1() PoseAnswer = {dkWaitForTrapPose(1, " + Recipe("spikes.recipetrap") +
            ")} end function Pose2() OtherAnswer = {dkWaitForTrapPose(2, " + Recipe("spikes.recipetrap") +
            ")} end");
        // The idle state lies at the bottom of the controller's stack, so the tests can tell a
        // mode put on top of it from one that replaced it.
        World().GetController()->ChangeState(new CStateControllerIdle());
    }
    void TearDown() override
    {
        // The coroutines are let go while the fixture still stands, then the base takes it down,
        // and the former manager comes back last.
        m_first.Clear();
        m_second.Clear();
        LuaDungeonTrapsTest::TearDown();
        CLuaManager::SetCurrent(m_pOuter);
    }
    // Follows the dungeon and its scenario without a null check, so it may be called only with the
    // number of a player dungeon that exists.
    CDungeonScenario& Scenario(int8_t dungeon) { return *World().GetPlayerDungeon(dungeon)->GetScenario(); }
    CActorController& Controller() { return *World().GetController(); }

    CLuaManager* m_pOuter = nullptr;
    CLuaCoroutine m_first;
    CLuaCoroutine m_second;
};

TEST_F(LuaTrapPoseTest, TheLocalPlayerPlacesOverIdleAndTheScriptGetsTheDungeonCellAndAngle)
{
    // The mode opens only for the local player, so the rest of the test depends on this.
    ASSERT_EQ(World().GetLocalDungeonIndex(), kDungeon);
    ASSERT_TRUE(m_lua.StartCoroutine("Pose1", nullptr, &m_first));
    ASSERT_TRUE(CLuaArgs::IsWaitingInYield(&m_first));
    EXPECT_EQ(m_first.GetWaitCount(), 1);
    EXPECT_TRUE(m_first.GetClickWait());
    // The scenario keeps the id of the waiting coroutine, and the coroutine keeps its own count
    // and click flag. Both sides must agree while the wait lasts, and both are checked again at
    // the end.
    EXPECT_EQ(Scenario(kDungeon).GetClickWait(), m_first.GetId());
    EXPECT_EQ(Scenario(kDungeon).GetWaitTarget(), 0);
    EXPECT_EQ(Scenario(kDungeon).GetWaitKind(), 0);
    EXPECT_EQ(Scenario(kDungeon).GetWaitValue(), 4);

    // The mode stands over the idle one, for the recipe and its trap.
    auto* mode = dynamic_cast<CStateControllerPoseTrap*>(Controller().GetCurrentState());
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(Controller().GetStateStack().Count(), 2);
    EXPECT_TRUE(IsControllerIdle(Controller().GetStateStack()[0]));
    EXPECT_EQ(mode->GetRecipeId(), std::stoi(Recipe("spikes.recipetrap")));
    ASSERT_NE(mode->GetSheet(), nullptr);
    EXPECT_STREQ(mode->GetSheet()->GetName(), "spikes.trap");

    // The place chosen: the controller goes back to idle; the click order's answer resumes.
    mode->Place(uint8_t(kDungeon), Index(4, 5), 90);
    EXPECT_TRUE(IsControllerIdle(Controller().GetCurrentState()));
    Scenario(kDungeon).ResumeWaitForClick(uint8_t(kDungeon), Index(4, 5), 0, 90);
    // The last two numbers change places on the way: the scenario is given 0 and then 90, and the
    // script receives 90 and then 0.
    EXPECT_EQ(Lua("table.concat(PoseAnswer, ',')"), "1," + std::to_string(Index(4, 5)) + ",90,0");
    EXPECT_EQ(m_first.GetWaitCount(), 0);
    EXPECT_EQ(Scenario(kDungeon).GetClickWait(), CDungeonScenario::kNone);
}

TEST_F(LuaTrapPoseTest, AnotherPlayerOrAReplayOpensNoModeButTheScriptStillWaits)
{
    struct Case
    {
        const char* function;
        int8_t dungeon;
        bool replay;
    };
    // The first case waits in a dungeon that is not the local one; the second waits in the local
    // one while the host reports a replay. Either is enough to keep the mode closed.
    for (const Case& c : {Case{"Pose2", 2, false}, Case{"Pose1", kDungeon, true}})
    {
        SCOPED_TRACE(c.function + std::string(c.replay ? " in a replay" : ""));
        m_host.m_bReplay = c.replay;
        CLuaCoroutine record;
        ASSERT_TRUE(m_lua.StartCoroutine(c.function, nullptr, &record));
        EXPECT_TRUE(CLuaArgs::IsWaitingInYield(&record));
        EXPECT_EQ(Scenario(c.dungeon).GetClickWait(), record.GetId());
        EXPECT_EQ(Scenario(c.dungeon).GetWaitValue(), 4);
        EXPECT_TRUE(IsControllerIdle(Controller().GetCurrentState()));
        EXPECT_EQ(Controller().GetStateStack().Count(), 1);
        // The wait is taken back before the record is cleared, so the scenario no longer holds the
        // id of a coroutine that is gone and the next case starts without a wait.
        Scenario(c.dungeon).CancelWaitForClick();
        record.Clear();
    }
    m_host.m_bReplay = false;
}

TEST_F(LuaTrapPoseTest, ASecondWaitReleasesTheFirstUnresumedAndTakesTheModesPlace)
{
    ASSERT_TRUE(m_lua.StartCoroutine("Pose1", nullptr, &m_first));
    // Kept only to compare addresses. It must not be followed after the second coroutine starts,
    // since its state is replaced then.
    const CState* firstMode = Controller().GetCurrentState();
    ASSERT_TRUE(m_lua.StartCoroutine("Pose1", nullptr, &m_second));
    EXPECT_EQ(m_first.GetThread(), nullptr) << "released";
    EXPECT_EQ(Scenario(kDungeon).GetClickWait(), m_second.GetId());
    // The first script never got past its wait, so its assignment did not run.
    EXPECT_EQ(Lua("tostring(PoseAnswer)"), "nil");
    // The second mode replaces the first on top of the idle one.
    ASSERT_EQ(Controller().GetStateStack().Count(), 2);
    EXPECT_NE(Controller().GetCurrentState(), firstMode);
    EXPECT_NE(dynamic_cast<CStateControllerPoseTrap*>(Controller().GetCurrentState()), nullptr);
}

TEST_F(LuaTrapPoseTest, NoPlayerDungeonNoSheetOrNoCoroutineMeansNoWait)
{
    const std::string recipe = Recipe("spikes.recipetrap");
    // These calls run outside any coroutine. The unknown recipe 4242 still gets the message about
    // the coroutine, and the call without a recipe gets the one about its arguments.
    const std::pair<std::string, std::string> cases[] = {
        {"dkWaitForTrapPose(1, " + recipe + ")", "Not called from a script coroutine: no wait"},
        {"dkWaitForTrapPose(1, 4242)", "Not called from a script coroutine: no wait"},
        {"dkWaitForTrapPose(1)", "dkWaitForTrapPose: Bad arguments"},
    };
    for (const auto& [call, text] : cases)
    {
        m_asserts.Clear();
        // A count of 0 means that no value comes back, not even nil.
        EXPECT_EQ(Lua("select('#', " + call + ")"), "0") << call;
        EXPECT_TRUE(m_asserts.Contains(text)) << call;
    }
    // Inside a coroutine the checks on the dungeon and the recipe are reached. Dungeon 0 is
    // refused as not being a player's.
    Run("function PoseCentral() Central = {dkWaitForTrapPose(0, " + recipe +
        ")} end function PoseNoSheet() NoSheet = {dkWaitForTrapPose(1, 4242)} end");
    for (const auto& [function, text] :
         {std::pair<const char*, const char*>{"PoseCentral", "No player dungeon to wait in: no wait"},
          {"PoseNoSheet", "No trap sheet for that recipe: no wait"}})
    {
        m_asserts.Clear();
        CLuaCoroutine record;
        m_lua.StartCoroutine(function, nullptr, &record);
        // With the wait refused nothing yields, so the function runs on to its end within the
        // start.
        EXPECT_FALSE(CLuaArgs::IsWaitingInYield(&record)) << function;
        EXPECT_TRUE(m_asserts.Contains(text)) << function;
        EXPECT_EQ(Scenario(kDungeon).GetClickWait(), CDungeonScenario::kNone) << function;
        EXPECT_TRUE(IsControllerIdle(Controller().GetCurrentState())) << function;
        record.Clear();
    }
}
} // namespace
