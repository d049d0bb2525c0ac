// Two peers over UDP on 127.0.0.1 play the sample scenario on the sample level. At one step a
// step hook places and activates the sample traps in dungeon 1, then walks dungeon 1's walkers
// on and off their cells, while the sample workers dig their halls out with the sample build
// skill. Both peers set off the same traps on the same units, spend the same uses, pay the same
// refund and find the same loot in the digs, step for step, with equal sums at every step; the
// sample trap scripts run.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Trap/ActorTrap.h"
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
} // namespace
