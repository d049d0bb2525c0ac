// Two peers over UDP on 127.0.0.1, running their frames at different rates, play the sample
// scenario on the compiled sample scripts. Each player orders a squad of its own monsters with
// add-squad commands; the squads form alike on both peers, run the sample squad AI, level up
// from the same experience, and a hero squad in dungeon 1 explores it zone by zone: both peers
// pick the same zones and start the same actions, and the nine sums agree at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Net/NetCommands.h"
#include "Support/TestRoom.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
// What each player dungeon is given at its start, on its cells from 1 on: the squad.
constexpr const char* kSquadUnits[] = {"Warrior.character", "Imp.character", "Warrior.character"};
// The heroes that stand in dungeon 1 (of the central zone), on the cells after the squad's.
constexpr int kHeroes = 2;
// When the heroes form up, how often they choose where to go, and how long the game runs.
constexpr size_t kHeroesAfter = 10;
constexpr size_t kExploreEvery = 5;
constexpr size_t kSteps = 120;

// What one peer saw: the units of each dungeon, the heroes, and what each exploration chose.
struct SPeerRun
{
    std::map<int8_t, std::vector<uint16_t>> m_kUnits;
    std::vector<uint16_t> m_kHeroes;
    int16_t m_iHeroSquad = -1;
    int16_t m_iRoomZone = -1;
    std::vector<std::string> m_kChoices;
};

class SquadPeersTest : public CSampleGameFixture
{
protected:
    SquadPeersTest() : CSampleGameFixture(ELevels::Sample) {}

    // The start forms no squad: the players' orders fill the squad slots.
    void Prepare(CGameMesh& mesh)
    {
        m_runs.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            SPeerRun& run = m_runs[i];
            ASSERT_EQ(luaL_dostring(peer.m_kLua.GetState(), "SquadWarriors = 0"), 0);
            peer.m_kHost.m_fnOnDungeonStarted = [&run](CActorSession& world, CActorDungeon& dungeon)
            {
                if (!dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                    return;
                const int8_t index = dungeon.GetIndex();
                int32_t cell = 1;
                for (const char* sheet : kSquadUnits)
                {
                    CActorCharacter* unit = world.SpawnCharacter(index, cell++, sheet, index, 0, 0);
                    ASSERT_NE(unit, nullptr) << sheet;
                    run.m_kUnits[index].push_back(unit->GetId());
                }
                if (index != 1)
                    return;
                for (int h = 0; h < kHeroes; ++h)
                {
                    CActorCharacter* hero = world.SpawnCharacter(0, cell++, "Archer.character", index, 0, 0);
                    ASSERT_NE(hero, nullptr);
                    run.m_kHeroes.push_back(hero->GetId());
                }
            };
            peer.m_fnOnStep = [this, &peer, &run](CActorSession& world) { OnStep(peer, run, world); };
        }
    }

    // The test's hook, at the same step of every peer: the heroes form up and, now and then,
    // choose where to explore from the leader's cell.
    void OnStep(CGamePeer& peer, SPeerRun& run, CActorSession& world)
    {
        const size_t step = peer.m_kStepSums.size();
        if (step < m_iHeroesAt)
            return;
        if (step == m_iHeroesAt)
        {
            CActorSquad* heroes = world.CreateSquad(0, -1);
            ASSERT_NE(heroes, nullptr);
            run.m_iHeroSquad = heroes->GetSquadId();
            for (const uint16_t id : run.m_kHeroes)
                ASSERT_NE(heroes->AddMember(*world.GetCharacterById(id)), CActorSquad::kJoinRefused);
            AddZones(world, *heroes, run);
        }
        if ((step - m_iHeroesAt) % kExploreEvery != 0)
            return;
        CActorSquad* heroes = world.GetSquad(run.m_iHeroSquad);
        ASSERT_NE(heroes, nullptr);
        const int16_t zone = heroes->GetExploreZone(heroes->GetCurrentCellId());
        // Once used, the room has nothing more to give.
        if (zone == run.m_iRoomZone)
            world.GetDungeon(1)->GetRoom(static_cast<uint16_t>(zone))->SetReputation(1, 0);
        const CLuaCoroutine* action = heroes->GetAction();
        run.m_kChoices.push_back(std::to_string(step) + ":" + std::to_string(zone) + ":" +
                                 std::to_string(heroes->GetExploredZones().Count()) + ":" +
                                 (action ? action->GetName() : "-"));
        // Their experience rises alike: levels 1 and 2 come on the way.
        heroes->GainXP(50, 0);
    }

    // Dungeon 1 grows zones around the heroes' own, as built rooms and dug halls would give it:
    // three neighbours, and behind the third a room with a place for a hero.
    static void AddZones(CActorSession& world, const CActorSquad& heroes, SPeerRun& run)
    {
        CNavMap* grid = world.GetDungeon(1)->GetGrid();
        ASSERT_NE(grid, nullptr);
        const int32_t cell = heroes.GetCurrentCellId();
        const int16_t own = grid->GetCells()[cell].m_iZone;
        int16_t last = -1;
        for (int i = 0; i < 3; ++i)
        {
            last = grid->AddZone();
            grid->GetZone(own)->AddNeighbour(last);
        }
        run.m_iRoomZone = grid->AddZone();
        grid->GetZone(last)->AddNeighbour(run.m_iRoomZone);
        CActorRoom* room = TestSupport::MakeTestRoomAt(world, 1, "kitchen.room", 4,
                                                       grid->GetCellPosition(grid->GetCells()[cell]),
                                                       {{InterestHeroUser, cell}});
        ASSERT_NE(room, nullptr);
        room->SetActive(true);
        room->SetReputation(1, 10);
        room->SetInteractionEnabled(false);
        world.GetDungeon(1)->AddRoom(room, static_cast<uint16_t>(run.m_iRoomZone));
    }

    // Whether the unit stands in a squad on every peer.
    bool InSquadEverywhere(CGameMesh& mesh, uint16_t id)
    {
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            const CActorCharacter* unit = mesh[i].m_kActor.GetSession()->GetCharacterById(id);
            if (!unit || unit->GetSquadId() < 0)
                return false;
        }
        return true;
    }

    std::vector<SPeerRun> m_runs;
    size_t m_iHeroesAt = size_t(-1);
};

TEST_F(SquadPeersTest, SquadsFormLevelAndExploreAlikeOnBothPeersWithEqualSums)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    mesh.SetFrameFactors({1.0f, 1.7f});
    Prepare(mesh);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_EQ(m_runs[0].m_kUnits, m_runs[1].m_kUnits) << "the same ids on both peers";
    const std::vector<uint16_t>& own = m_runs[0].m_kUnits.at(1);
    const std::vector<uint16_t>& theirs = m_runs[0].m_kUnits.at(2);

    // Each player makes a squad of its first monster, in the preferred squad slot 0.
    host.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({own[0], -1, 0}));
    client.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({theirs[0], -1, 0}));
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return InSquadEverywhere(mesh, own[0]) && InSquadEverywhere(mesh, theirs[0]); }, 600));
    CActorSession& hostWorld = *host.m_kActor.GetSession();
    const int16_t ownSquad = hostWorld.GetCharacterById(own[0])->GetSquadId();
    const int16_t theirSquad = hostWorld.GetCharacterById(theirs[0])->GetSquadId();
    // The others join; a peer may not order the other's squad.
    for (size_t k = 1; k < own.size(); ++k)
    {
        host.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({own[k], ownSquad, 0}));
        client.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({theirs[k], theirSquad, 0}));
    }
    client.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({own[1], theirSquad, 0}));
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            for (size_t k = 1; k < own.size(); ++k)
                if (!InSquadEverywhere(mesh, own[k]) || !InSquadEverywhere(mesh, theirs[k]))
                    return false;
            return true;
        },
        600));

    m_iHeroesAt = std::max(host.m_kStepSums.size(), client.m_kStepSums.size()) + kHeroesAfter;
    ASSERT_TRUE(mesh.RunBothTo(m_iHeroesAt + kSteps, 4000));

    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        for (const auto& [dungeon, units, squadId] :
             {std::tuple{1, own, ownSquad}, std::tuple{2, theirs, theirSquad}})
        {
            const CActorSquad* squad = world.GetSquad(squadId);
            ASSERT_NE(squad, nullptr);
            EXPECT_EQ(squad->GetParentDungeon(), dungeon);
            EXPECT_EQ(squad->GetAliveCount(), 3);
            EXPECT_NE(std::find(units.begin(), units.end(), squad->GetLeader()), units.end());
            EXPECT_EQ(world.GetPlayerDungeon(dungeon)->GetEconomy().GetSquadId(0), squadId);
        }
        EXPECT_EQ(world.GetCharacterById(own[1])->GetSquadId(), ownSquad)
            << "the other peer's order was refused";
        const CActorSquad* heroes = world.GetSquad(m_runs[i].m_iHeroSquad);
        ASSERT_NE(heroes, nullptr);
        EXPECT_EQ(heroes->GetLevel(), 2);
        // The room was used, and the picks among the neighbours explored more zones.
        EXPECT_GT(heroes->GetExploredZones().Count(), 1);
        // The sample squad AI ran for each squad.
        for (const int16_t squadId : {ownSquad, theirSquad, m_runs[i].m_iHeroSquad})
            EXPECT_NE(LuaTest::Eval(mesh[i].m_kLua.GetState(),
                                    "tostring(SquadAISteps[" + std::to_string(squadId) + "])"),
                      "nil")
                << squadId;
    }
    // The peer ahead may have chosen once more.
    const size_t choices = std::min(m_runs[0].m_kChoices.size(), m_runs[1].m_kChoices.size());
    EXPECT_GE(choices, kSteps / kExploreEvery);
    m_runs[0].m_kChoices.resize(choices);
    m_runs[1].m_kChoices.resize(choices);
    EXPECT_EQ(m_runs[0].m_kChoices, m_runs[1].m_kChoices);
    ASSERT_FALSE(m_runs[0].m_kChoices.empty());
    EXPECT_NE(m_runs[0].m_kChoices[0].find("SquadRoomUse"), std::string::npos) << m_runs[0].m_kChoices[0];
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    // The squads are in the sums.
    EXPECT_NE(host.m_kStepSums[mesh.StepsBothRan() - 1].m_aiValues[NetSyncCrcs::SYNC_SQUAD], 0);
}
} // namespace
