// Two peers over UDP on 127.0.0.1 play the sample scenario with an avatar, workers and monsters
// given to each player dungeon at its start, on the scripts of the data folder. A monster
// damaged to death inside a step starts its death script in the next step on both peers, and the
// nine sums agree at every step. The hosting peer's game, saved into a slot of a temporary user
// folder and read into a fresh world, steps on with the same sums as the game it was saved from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Game/FreshWorld.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Net/NetCommands.h"
#include "Src/SaveManager/SaveManager.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
// What each player dungeon is given at its start, on its cells from 1 on.
constexpr const char* kStartUnits[] = {"Avatar.character", "Imp.character", "Imp.character",
                                       "Warrior.character", "Warrior.character"};
// Steps of play before the monster falls, and steps each game plays on after the save.
constexpr size_t kStepsBeforeKill = 30;
constexpr size_t kStepsAfterSave = 40;

// What one peer saw: the monsters of each dungeon in the order they were given, and each death
// script that started, with the step it started in and the unit's id.
struct SPeerRun
{
    std::map<int8_t, std::vector<uint16_t>> m_kMonsters;
    std::vector<std::pair<size_t, int32_t>> m_kDeaths;
};

class CharacterPeersTest : public GameTest::CSampleGameFixture
{
protected:
    CharacterPeersTest()
    {
        std::filesystem::create_directories(m_saveFolder);
        m_kCampaign.m_iCreationTime = 11;
        m_saves.SetSaveFolder(m_saveFolder.string());
        m_saves.SetUserIdSource([] { return int64_t(4004); });
        CSaveManager::SGameLinks& links = m_saves.GetGameLinks();
        links.m_fnCurrentCampaign = [this] { return &m_kCampaign; };
        links.m_fnFindScenario = [this](uint32_t key) -> const CDataSheet_Scenario*
        { return key == Common::Crc32String(kScenario, 0xFFFFFFFFu) ? Scenario() : nullptr; };
    }

    const CDataSheet_Scenario* Scenario() { return GetSheet<CDataSheet_Scenario>(&m_manager, kScenario); }
    // The warriors of the squad the start formed in the dungeon.
    static int Warriors(CGamePeer& peer, int dungeon)
    {
        const std::string entry = "StartingSquads[" + std::to_string(dungeon) + "]";
        return std::stoi(LuaTest::Eval(peer.m_kLua.GetState(), entry + " and #" + entry + ".warriors or 0"));
    }

    // Each player dungeon gets its units when it starts; the monster of dungeon 2 that the
    // dungeon 1's first monster hit last falls at the kill step; the death scripts are noted.
    void Prepare(CGameMesh& mesh)
    {
        m_runs.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            SPeerRun& run = m_runs[i];
            SpawnStartUnits(peer, kStartUnits,
                            [&run](CActorCharacter& unit, int8_t dungeon)
                            {
                                if (unit.GetKind() == ECharacterType::Monster)
                                    run.m_kMonsters[dungeon].push_back(unit.GetId());
                            });
            peer.m_kHost.m_fnOnScript = [&peer, &run](const char* function, CLuaParams* params)
            {
                if (std::string(function) != "SkillDead")
                    return;
                auto* id = dynamic_cast<TLuaParams<int32_t>*>(params);
                run.m_kDeaths.push_back({peer.m_kStepSums.size(), id ? id->Get<0>() : -1});
            };
            peer.m_fnOnStep = [this, &peer, &run](CActorSession& world)
            {
                if (peer.m_kStepSums.size() != m_iKillAt)
                    return;
                CActorCharacter* victim = world.GetCharacterById(run.m_kMonsters[2][0]);
                ASSERT_NE(victim, nullptr);
                victim->GetCombatStats()->SetLastAttacker(run.m_kMonsters[1][0], 1);
                victim->AdjustHealth(-victim->GetMaxHealth(), false);
            };
        }
    }

    TestSupport::CTempFolder m_user{"CharacterPeersUser"};
    const std::filesystem::path m_saveFolder = m_user.Path() / "Save";
    CCampaignInfo m_kCampaign;
    CSaveManager m_saves;
    std::vector<SPeerRun> m_runs;
    // The step (counted from the first) in whose hook the monster falls.
    size_t m_iKillAt = size_t(-1);
};

TEST_F(CharacterPeersTest, AMonsterDamagedToDeathDiesInTheSameStepOnBothPeersAndASavedGameStepsOnAlike)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    for (const SPeerRun& run : m_runs)
    {
        ASSERT_EQ(run.m_kMonsters.size(), 2u);
        ASSERT_EQ(run.m_kMonsters.at(1).size(), 2u);
        ASSERT_EQ(run.m_kMonsters.at(2).size(), 2u);
    }
    ASSERT_EQ(m_runs[0].m_kMonsters, m_runs[1].m_kMonsters) << "the same ids on both peers";
    const uint16_t victimId = m_runs[0].m_kMonsters.at(2)[0];

    m_iKillAt = host.m_kStepSums.size() + kStepsBeforeKill;
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() > m_iKillAt + 5; }, 2000));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        // The death script starts in the step after the one that killed the unit.
        EXPECT_EQ(m_runs[i].m_kDeaths, (std::vector<std::pair<size_t, int32_t>>{{m_iKillAt + 1, victimId}}));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        const CActorCharacter* victim = world.GetCharacterById(victimId);
        ASSERT_NE(victim, nullptr);
        EXPECT_EQ(victim->GetHealth(), 0);
        EXPECT_STREQ(victim->GetCurrentSkill(), "SkillDead");
        EXPECT_FALSE(victim->IsAIRunning());
        EXPECT_EQ(world.GetPlayerDungeon(1)->GetKillCount(), 1);
        EXPECT_EQ(world.GetPlayerDungeon(2)->GetKillCount(), 0);
        // Beside the start's warriors and its watch.
        EXPECT_EQ(world.GetPlayerDungeon(2)->GetEconomy().GetMonsters(),
                  1 + Warriors(mesh[i], 2) + WatchUnits(mesh[i], 2));
        EXPECT_EQ(world.GetPlayerDungeon(1)->GetEconomy().GetMonsters(),
                  2 + Warriors(mesh[i], 1) + WatchUnits(mesh[i], 1));
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), "table.concat(DyingCharacters, ',')"),
                  std::to_string(victimId));
    }

    // The hosting peer's game goes into the slot between two frames, and plays on.
    ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
    const size_t savedAt = host.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunBothTo(savedAt + kStepsAfterSave, 2000));

    // Equal sums at every step, with the units in them.
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    // The hook runs after the step's sums: the next step's have the fallen unit's health.
    EXPECT_EQ(host.m_kStepSums[m_iKillAt].m_aiValues[NetSyncCrcs::SYNC_CHARACTER_DATA],
              host.m_kStepSums[m_iKillAt - 1].m_aiValues[NetSyncCrcs::SYNC_CHARACTER_DATA]);
    EXPECT_NE(host.m_kStepSums[m_iKillAt + 1].m_aiValues[NetSyncCrcs::SYNC_CHARACTER_DATA],
              host.m_kStepSums[m_iKillAt].m_aiValues[NetSyncCrcs::SYNC_CHARACTER_DATA]);

    // A fresh world reads the slot and steps on as the saved game did.
    SFreshWorld fresh(m_manager);
    {
        CLuaManager::CScopedCurrent current(&fresh.lua);
        ASSERT_TRUE(fresh.ReadSlot(m_saves));
        fresh.world->StartPlay();
    }
    EXPECT_EQ(fresh.world->GetLocalDungeonIndex(), 1);
    const CActorCharacter* victim = fresh.world->GetCharacterById(victimId);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(victim->GetHealth(), 0);
    EXPECT_STREQ(victim->GetCurrentSkill(), "SkillDead");
    for (size_t k = 0; k < kStepsAfterSave; ++k)
        ASSERT_EQ(fresh.Step(), host.m_kStepSums[savedAt + k]) << "step " << k + 1 << " after the save";
    // The restored AI coroutines run on the fresh script host (whose tables made at its start
    // are the ones they count in): every unit but the fallen one, the workers, lords and watch
    // the scenario's script gave the saved game among them (its squads' warriors run their
    // squad's roles).
    const int scenarioWorkers =
        std::stoi(
            LuaTest::Eval(host.m_kLua.GetState(),
                          "#StartingWorkerIds[1] + #StartingWorkerIds[2] + CountEntries(StartingAvatars)")) +
        WatchUnits(host, 1) + WatchUnits(host, 2);
    EXPECT_EQ(LuaTest::Eval(fresh.lua.GetState(), "tostring(CountEntries(AISteps))"),
              std::to_string(2 * std::size(kStartUnits) - 1 + size_t(scenarioWorkers)));
    EXPECT_EQ(LuaTest::Eval(fresh.lua.GetState(), "tostring(AISteps[" + std::to_string(victimId) + "])"),
              "nil");
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

// What one peer saw of a worker and a warrior of dungeon 1 that an over-time damage stronger
// than their health fells, the warrior alone in a squad: the economy before and after, and what
// the bodies answered once they lay.
struct SFallenRun
{
    uint16_t m_uWorker = 0;
    uint16_t m_uWarrior = 0;
    // A warrior that holds both in its aggro list.
    uint16_t m_uWatcher = 0;
    int16_t m_iSquad = -1;
    int32_t m_iWorkers = 0;
    int32_t m_iMonsters = 0;
    int32_t m_iReputation = 0;
    std::string m_kAttackAnswer;
    std::string m_kHealAnswer;
    std::string m_kAround;
    int32_t m_iCombatTerm = 0;
};

TEST_F(CharacterPeersTest, AUnitFelledByDamageOverTimeDiesOnceAndNoRuleReachesItsBody)
{
    constexpr size_t kStepsBeforeHarm = 10;
    // The over-time ticks once a second: both lie well before this, and long before their
    // bodies are taken away.
    constexpr size_t kStepsToLie = 160;
    CGameMesh mesh(m_manager, 2, ESession::Loopback);
    std::vector<SFallenRun> runs(mesh.Size());
    size_t harmAt = size_t(-1);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        SFallenRun& run = runs[i];
        SpawnStartUnits(peer, kStartUnits,
                        [&run](CActorCharacter& unit, int8_t dungeon)
                        {
                            if (dungeon != 1)
                                return;
                            if (unit.GetKind() == ECharacterType::Worker && run.m_uWorker == 0)
                                run.m_uWorker = unit.GetId();
                            if (unit.GetKind() != ECharacterType::Monster)
                                return;
                            (run.m_uWarrior == 0 ? run.m_uWarrior : run.m_uWatcher) = unit.GetId();
                        });
        peer.m_fnOnStep = [&peer, &run, &harmAt](CActorSession& world)
        {
            const size_t step = peer.m_kStepSums.size();
            if (harmAt == size_t(-1) || (step != harmAt && step != harmAt + kStepsToLie))
                return;
            CActorCharacter* worker = world.GetCharacterById(run.m_uWorker);
            CActorCharacter* warrior = world.GetCharacterById(run.m_uWarrior);
            ASSERT_TRUE(worker && warrior);
            const CDungeonEconomy& economy = world.GetPlayerDungeon(1)->GetEconomy();
            if (step == harmAt)
            {
                CActorSquad* squad = world.CreateSquad(1, -1);
                ASSERT_NE(squad, nullptr);
                squad->AddMember(*warrior);
                run.m_iSquad = squad->GetSquadId();
                run.m_iWorkers = economy.GetWorkers();
                run.m_iMonsters = economy.GetMonsters();
                run.m_iReputation = economy.GetReputationSum();
                CCombatStats* watcher = world.GetCharacterById(run.m_uWatcher)->GetCombatStats();
                watcher->AddAggro(*warrior, 50);
                watcher->AddAggro(*worker, 40);
                worker->GetCombatStats()->SetDamageDOT(EDamageType::Physical, -1, 100, false);
                warrior->GetCombatStats()->SetDamageDOT(EDamageType::Physical, -1, 400, false);
            }
            if (step != harmAt + kStepsToLie)
                return;
            // On the bodies: an attack, a heal and the range query around the warrior.
            lua_State* L = peer.m_kLua.GetState();
            const std::string worker_ = std::to_string(run.m_uWorker);
            const std::string warrior_ = std::to_string(run.m_uWarrior);
            run.m_iCombatTerm = warrior->GetCombatStats()->GetSyncTerm();
            run.m_kAttackAnswer =
                LuaTest::Eval(L, "dkApplyAttack(" + worker_ + ", " + warrior_ + ", 50, 1, true)");
            run.m_kHealAnswer =
                LuaTest::Eval(L, "dkAdjustHealth(" + worker_ + ", 60) or dkGetHealth(" + worker_ + ")");
            run.m_kAround = LuaTest::Eval(L, "table.concat(dkGetCharactersInRange(1, dkGetCurrentCell(" +
                                                 warrior_ + "), 3, false), ',')");
        };
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_EQ(runs[0].m_uWorker, runs[1].m_uWorker);
    ASSERT_EQ(runs[0].m_uWarrior, runs[1].m_uWarrior);
    ASSERT_NE(runs[0].m_uWorker, 0);
    harmAt = mesh.Host().m_kStepSums.size() + kStepsBeforeHarm;
    ASSERT_TRUE(mesh.RunBothTo(harmAt + kStepsToLie + 2, 4000));

    // The owner orders the worker's body to walk: nothing moves it.
    CActorSession& hostWorld = *mesh.Host().m_kActor.GetSession();
    const CNavCell& at = *hostWorld.GetCharacterById(runs[0].m_uWorker)->GetCurrentCell();
    mesh.Host().m_kDriver.AddPendingCommand(new CNetCommandClickAction(
        {runs[0].m_uWorker, 2, 0, -1, 0, static_cast<int16_t>(at.m_iX + 2), static_cast<int16_t>(at.m_iY)}));
    ASSERT_TRUE(mesh.RunBothTo(mesh.StepsBothRan() + 20, 400));

    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const SFallenRun& run = runs[i];
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        CActorCharacter* worker = world.GetCharacterById(run.m_uWorker);
        CActorCharacter* warrior = world.GetCharacterById(run.m_uWarrior);
        ASSERT_TRUE(worker && warrior);
        for (const CActorCharacter* body : {worker, warrior})
        {
            EXPECT_EQ(body->GetHealth(), 0);
            EXPECT_TRUE(body->HasStatus(ECharacterStatus::Dead)) << "the death script marks it";
            EXPECT_STREQ(body->GetCurrentSkill(), "SkillDead");
            EXPECT_FALSE(body->IsAIRunning());
            EXPECT_FALSE(body->HasStatus(ECharacterStatus::Ordered | ECharacterStatus::Moving));
            EXPECT_EQ(body->GetCombatStats()->GetDamageDOTs(EDamageType::Physical).Count(), 0)
                << "its over-time entries ended with it";
        }
        // Each fell once: one worker, one monster and their worth of reputation, whatever the
        // over-time entry went on to do.
        const CDungeonEconomy& economy = world.GetPlayerDungeon(1)->GetEconomy();
        EXPECT_EQ(economy.GetWorkers(), run.m_iWorkers - 1);
        EXPECT_EQ(economy.GetMonsters(), run.m_iMonsters - 1);
        EXPECT_EQ(economy.GetReputationSum(), run.m_iReputation - worker->GetSheet()->DestructionRep -
                                                  warrior->GetSheet()->DestructionRep);
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), "table.concat(DyingCharacters, ',')"),
                  std::to_string(std::min(run.m_uWorker, run.m_uWarrior)) + "," +
                      std::to_string(std::max(run.m_uWorker, run.m_uWarrior)));
        // The attack and the heal reach no body, and the range query leaves the warrior out.
        EXPECT_EQ(run.m_kAttackAnswer, "0");
        EXPECT_EQ(run.m_kHealAnswer, "0");
        EXPECT_EQ(warrior->GetCombatStats()->GetSyncTerm(), run.m_iCombatTerm) << "nothing was recorded";
        EXPECT_EQ(run.m_kAround.find(std::to_string(run.m_uWarrior)), std::string::npos) << run.m_kAround;
        const uint16_t hated =
            world.GetCharacterById(run.m_uWatcher)->GetCombatStats()->GetMostAggroCharacter();
        EXPECT_NE(hated, run.m_uWarrior);
        EXPECT_NE(hated, run.m_uWorker);
        // The squad counts no living unit; the warrior leaves it without its AI starting again,
        // and the player hears of the loss.
        CActorSquad* squad = world.GetSquad(run.m_iSquad);
        ASSERT_NE(squad, nullptr);
        EXPECT_EQ(squad->GetAliveCount(), 0);
        const std::vector<std::string>& events = mesh[i].m_kHost.m_hud.GetEvents();
        const auto losses = [&events]
        { return std::count(events.begin(), events.end(), "message:ingameevent.description_10"); };
        const auto before = losses();
        warrior->LeaveSquad();
        EXPECT_FALSE(warrior->IsAIRunning());
        EXPECT_EQ(warrior->GetSquadId(), -1);
        EXPECT_EQ(losses() - before, world.GetLocalDungeonIndex() == 1 ? 1 : 0);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace
