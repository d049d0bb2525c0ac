// Two peers over UDP on 127.0.0.1 play the sample scenario on the sample level. At one step a
// step hook places and activates the sample traps in dungeon 1, then walks dungeon 1's walkers
// on and off their cells, while the sample workers dig their halls out with the sample build
// skill. Both peers set off the same traps on the same units, spend the same uses, pay the same
// refund and find the same loot in the digs, step for step, with equal sums at every step; the
// sample trap scripts run. A script on both peers waits for the place of a trap: only the local
// player of its dungeon gets the placement mode, the chosen place resumes both peers' scripts in
// one turn, the script's next wait at once outlives that turn, and leaving the mode without a
// place releases it unresumed.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerPoseTrap.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr int8_t kDungeon = 1;
// The step of play at which the traps are placed, and how often walkers change cells.
constexpr size_t kPlaceAt = 5;
constexpr size_t kWalkEvery = 4;
constexpr size_t kSteps = 400;
constexpr int32_t kRefund = 20;
constexpr const char* kWalkers[] = {"Imp.character", "Imp.character", "Imp.character", "Imp.character"};

// A sample trap: its sheet, its owner and its place from the grid's middle.
struct STrapPlace
{
    const char* m_pszSheet;
    int8_t m_iOwner;
    int32_t m_iDx;
    int32_t m_iAngle;
};
constexpr STrapPlace kTraps[] = {
    {"spikes", 2, -6, 0},     // sets off the other team: dungeon 1's walkers
    {"flamewall", 2, -2, 90}, // the same, limited
    {"doublewall", 1, 2, 0},  // everyone
    {"snare", 1, 6, 0},       // everyone, two uses, then the refund
};

// What one peer saw at each step after the traps were placed.
struct SPeerRun
{
    size_t m_uStep = 0;
    std::vector<uint16_t> m_kTrapIds;
    std::vector<int32_t> m_kTrapCells;
    std::vector<uint16_t> m_kWalkers;
    // Per step: each trap's remaining uses (-1 once gone), re-arm timer in ms, dungeon 1's
    // Material, and the trap and dig script notes.
    std::vector<std::vector<int32_t>> m_kSeen;
};

class TrapPeersTest : public CSampleGameFixture
{
protected:
    TrapPeersTest() : CSampleGameFixture(ELevels::Sample) {}

    static int32_t Count(CGamePeer& peer, const char* table)
    {
        return std::stoi(LuaTest::Eval(peer.m_kLua.GetState(), std::string("#") + table));
    }

    static void Place(CActorSession& world, SPeerRun& run)
    {
        const CNavMap& grid = *world.GetDungeon(kDungeon)->GetGrid();
        const int32_t x = grid.GetWidth() / 2;
        const int32_t y = grid.GetHeight() / 2;
        for (const STrapPlace& place : kTraps)
        {
            const int32_t cell = grid.GetCellIndex(*grid.GetCellAt(x + place.m_iDx, y));
            CActorTrap* trap =
                world.CreateTrap(kDungeon, place.m_iOwner, place.m_pszSheet, cell, place.m_iAngle);
            ASSERT_NE(trap, nullptr) << place.m_pszSheet;
            trap->Activate();
            ASSERT_FALSE(trap->GetTriggerCells().IsEmpty()) << place.m_pszSheet;
            run.m_kTrapIds.push_back(trap->GetId());
            run.m_kTrapCells.push_back(trap->GetTriggerCells()[0]);
        }
        // The snare's owner gets Material back when it is spent, into a storehouse of its own.
        CDungeonEconomy& economy = world.GetPlayerDungeon(kDungeon)->GetEconomy();
        economy.SetCardModifier(TrapReturn, kRefund);
        economy.AlterStorehouses(1);
    }

    // Walker k steps onto trap (k + round) % 4's trigger cell, then off it to the cell below.
    static void Walk(CActorSession& world, SPeerRun& run, size_t round)
    {
        const CNavMap& grid = *world.GetDungeon(kDungeon)->GetGrid();
        for (size_t k = 0; k < run.m_kWalkers.size(); ++k)
        {
            CActorCharacter* unit = world.GetCharacterById(run.m_kWalkers[k]);
            if (!unit || unit->GetCurrentDungeon() != kDungeon)
                continue;
            int32_t cell = run.m_kTrapCells[(k + round / 2) % run.m_kTrapCells.size()];
            if (round % 2 == 1)
                cell += grid.GetWidth();
            unit->SetPosition(grid.GetCellPosition(grid.GetCells()[cell]), true);
        }
    }

    static void Look(CActorSession& world, CGamePeer& peer, SPeerRun& run)
    {
        std::vector<int32_t> seen;
        for (const uint16_t id : run.m_kTrapIds)
        {
            const CActorTrap* trap = world.GetTrap(id);
            seen.push_back(trap ? trap->GetRemainingUses() : -1);
            seen.push_back(trap ? int32_t(trap->GetRearmTimer() * 1000.0f) : -1);
        }
        seen.push_back(world.GetPlayerDungeon(kDungeon)->GetEconomy().GetMaterial());
        seen.push_back(Count(peer, "TrapRuns"));
        seen.push_back(Count(peer, "DigDrops"));
        run.m_kSeen.push_back(seen);
    }

    static void Drive(CActorSession& world, CGamePeer& peer, SPeerRun& run)
    {
        if (run.m_kWalkers.empty())
            return;
        ++run.m_uStep;
        if (run.m_uStep < kPlaceAt)
            return;
        if (run.m_uStep == kPlaceAt)
            Place(world, run);
        else if ((run.m_uStep - kPlaceAt) % kWalkEvery == 0)
            Walk(world, run, (run.m_uStep - kPlaceAt) / kWalkEvery);
        Look(world, peer, run);
    }
};

TEST_F(TrapPeersTest, BothPeersSetOffSpendRefundAndFindAlike)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    std::vector<SPeerRun> runs(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_kHost.m_bOnGameLevel = true;
        SPeerRun& run = runs[i];
        SpawnStartUnits(peer, kWalkers,
                        [&run](CActorCharacter& unit, int8_t dungeon)
                        {
                            if (dungeon == kDungeon)
                                run.m_kWalkers.push_back(unit.GetId());
                        });
        peer.m_fnOnStep = [&peer, &run](CActorSession& world) { Drive(world, peer, run); };
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario"));
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return runs[0].m_kSeen.size() >= kSteps && runs[1].m_kSeen.size() >= kSteps; }, 6000));

    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    ASSERT_EQ(runs[0].m_kTrapIds, runs[1].m_kTrapIds);
    ASSERT_EQ(runs[0].m_kTrapCells, runs[1].m_kTrapCells);
    ASSERT_EQ(runs[0].m_kWalkers, runs[1].m_kWalkers);
    ASSERT_EQ(runs[0].m_kWalkers.size(), std::size(kWalkers));
    for (size_t k = 0; k < kSteps; ++k)
        ASSERT_EQ(runs[0].m_kSeen[k], runs[1].m_kSeen[k]) << "step " << k << " after the traps";

    const std::vector<int32_t>& last = runs[0].m_kSeen[kSteps - 1];
    // The snare spent its two uses and went; the flame wall spent some of its five.
    EXPECT_EQ(last[6], -1) << "the snare is gone";
    EXPECT_LT(last[2], 5);
    EXPECT_GE(last[2], 0);
    // The unlimited traps stay.
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[4], 0);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        EXPECT_GT(Count(mesh[i], "TrapRuns"), 4) << "the sample trap scripts ran";
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), "TrapRuns[1][3]"), "1");
        // The spikes and the flame wall count the victims standing on them as they strike.
        for (const char* name : {"TrapSpikes", "TrapFlameWall"})
            EXPECT_EQ(
                LuaTest::Eval(mesh[i].m_kLua.GetState(),
                              std::string("(function() for _, run in ipairs(TrapRuns) do if run[1] == '") +
                                  name + "' then return run[5] >= 1 end end end)()"),
                "true")
                << name;
    }
    // The step the snare went, its owner got the refund.
    size_t gone = 0;
    while (gone < kSteps && runs[0].m_kSeen[gone][6] != -1)
        ++gone;
    ASSERT_LT(gone, kSteps);
    ASSERT_GT(gone, 0u);
    EXPECT_EQ(runs[0].m_kSeen[gone][8] - runs[0].m_kSeen[gone - 1][8], kRefund);
    EXPECT_GT(last[10], 0) << "the hall digs found loot";
    EXPECT_EQ(LuaTest::Eval(host.m_kLua.GetState(), "DigDrops[1][2] .. ':' .. DigDrops[1][3]"),
              LuaTest::Eval(client.m_kLua.GetState(), "DigDrops[1][2] .. ':' .. DigDrops[1][3]"));
    EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages().front() : "");
}
// What one peer saw of the scripts waiting for a trap's place.
struct SPoseRun
{
    int m_iStep = 0;
    CLuaCoroutine m_kFirst;
    bool m_bModeOpened = false;
    bool m_bWaitsAgain = false;
    int m_iAnsweredAt = -1;
    std::string m_answer;
    int m_iReleasedAt = -1;
};

constexpr int kAskAt = 10;
constexpr int kPoseAt = 16;
constexpr int kLeaveAt = 46;
constexpr int kPoseSteps = 300;
constexpr int32_t kPoseCell = 330;

class TrapPosePeersTest : public CSampleGameFixture
{
protected:
    TrapPosePeersTest() : CSampleGameFixture(ELevels::Sample) {}

    static std::string Value(CGamePeer& peer, const std::string& expression)
    {
        return LuaTest::Eval(peer.m_kLua.GetState(), expression);
    }
    static CStateControllerPoseTrap* ModeOf(CActorSession& world)
    {
        return dynamic_cast<CStateControllerPoseTrap*>(world.GetController()->GetCurrentState());
    }

    // Both peers ask at the same steps; the host, whose player plays dungeon 1, places the first
    // trap and leaves the second mode.
    static void Drive(CActorSession& world, CGamePeer& peer, SPoseRun& run, bool host)
    {
        ++run.m_iStep;
        if (run.m_iStep == kAskAt)
        {
            ASSERT_TRUE(peer.m_kLua.StartCoroutine("PoseTraps", nullptr, &run.m_kFirst));
            run.m_bModeOpened = ModeOf(world) != nullptr;
        }
        if (run.m_iStep == kLeaveAt - 1)
            run.m_bWaitsAgain =
                run.m_kFirst.GetThread() &&
                world.GetPlayerDungeon(1)->GetScenario()->GetClickWait() == run.m_kFirst.GetId();
        if (host && run.m_iStep == kPoseAt)
        {
            CStateControllerPoseTrap* mode = ModeOf(world);
            ASSERT_NE(mode, nullptr);
            mode->Place(1, kPoseCell, 90);
        }
        if (host && run.m_iStep == kLeaveAt)
        {
            ASSERT_NE(ModeOf(world), nullptr);
            world.GetController()->PopState();
        }
        if (run.m_iAnsweredAt < 0 && Value(peer, "tostring(PoseFirstAnswer ~= nil)") == "true")
        {
            run.m_iAnsweredAt = run.m_iStep;
            run.m_answer = Value(peer, "table.concat(PoseFirstAnswer, ',')");
        }
        if (run.m_iReleasedAt < 0 && run.m_iStep >= kLeaveAt && !run.m_kFirst.GetThread())
            run.m_iReleasedAt = run.m_iStep;
    }
};

TEST_F(TrapPosePeersTest, TheLocalPlayerPlacesAndBothPeersResumeInOneTurn)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    std::vector<SPoseRun> runs(mesh.Size());
    const std::string recipe = std::to_string(m_manager.SheetNameToId("spikes.recipetrap"));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_kHost.m_bOnGameLevel = true;
        ASSERT_EQ(luaL_dostring(peer.m_kLua.GetState(),
                                ("function PoseTraps() PoseFirstAnswer = {dkWaitForTrapPose(1, " + recipe +
                                 ")} PoseSecondAnswer = {dkWaitForTrapPose(1, " + recipe + ")} end")
                                    .c_str()),
                  0);
        peer.m_fnOnStep = [&peer, &run = runs[i], host = i == 0](CActorSession& world)
        { Drive(world, peer, run, host); };
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario"));
    ASSERT_TRUE(
        mesh.RunUntil([&] { return runs[0].m_iStep >= kPoseSteps && runs[1].m_iStep >= kPoseSteps; }, 6000));

    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_TRUE(runs[0].m_bModeOpened) << "the host plays dungeon 1";
    EXPECT_FALSE(runs[1].m_bModeOpened) << "the other peer only waits";
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        EXPECT_GT(runs[i].m_iAnsweredAt, kPoseAt);
        EXPECT_EQ(runs[i].m_answer, "1," + std::to_string(kPoseCell) + ",90,0");
        EXPECT_TRUE(runs[i].m_bWaitsAgain) << "the answer's turn left the next wait standing";
        EXPECT_GT(runs[i].m_iReleasedAt, kLeaveAt);
        EXPECT_EQ(Value(mesh[i], "tostring(PoseSecondAnswer)"), "nil") << "released unresumed";
        EXPECT_TRUE(IsControllerIdle(mesh[i].m_kActor.GetSession()->GetController()->GetCurrentState()));
    }
    EXPECT_EQ(runs[0].m_iAnsweredAt, runs[1].m_iAnsweredAt) << "in one turn";
    EXPECT_EQ(runs[0].m_iReleasedAt, runs[1].m_iReleasedAt);

    // The sample scenario gave each player dungeon its trap and flag on the same cells on both
    // peers, with the same wall cells and the generator at the same place.
    std::vector<std::string> placed;
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        std::string seen;
        for (int8_t dungeon = 1; dungeon <= 2; ++dungeon)
        {
            const std::string entry = "StartingProps[" + std::to_string(dungeon) + "]";
            const CActorTrap* trap = world.GetTrap(uint16_t(std::stoi(Value(mesh[i], entry + ".trap"))));
            ASSERT_NE(trap, nullptr) << int(dungeon);
            EXPECT_EQ(trap->GetOwner(), dungeon);
            EXPECT_TRUE(trap->IsActive());
            const CDungeonProps* flag =
                world.GetDungeon(dungeon)->GetProp(uint16_t(std::stoi(Value(mesh[i], entry + ".flag"))));
            ASSERT_NE(flag, nullptr) << int(dungeon);
            EXPECT_STREQ(flag->GetName(), "KOTHFlag.dungeonprop");
            seen += std::to_string(trap->GetCell()) + ":" + std::to_string(trap->GetAngle()) + ":" +
                    std::to_string(flag->GetCell()) + ":" + Value(mesh[i], "tostring(" + entry + ".ladder)") +
                    ";";
            const CNavMap& grid = *world.GetDungeon(dungeon)->GetGrid();
            for (int32_t cell = 0; cell < grid.GetCellCount(); ++cell)
                if (grid.GetCells()[cell].HasFlags(TrapWall))
                    seen += std::to_string(cell) + ",";
        }
        seen += "@" + std::to_string(mesh[i].m_kHost.GetRandom().GetIndex());
        placed.push_back(seen);
    }
    EXPECT_EQ(placed[0], placed[1]);
    EXPECT_NE(placed[0].find("332:0:334:nil;"), std::string::npos) << placed[0];
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CLuaManager::CScopedCurrent current(&mesh[i].m_kLua);
        runs[i].m_kFirst.Clear();
    }
    EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages().front() : "");
}
} // namespace
