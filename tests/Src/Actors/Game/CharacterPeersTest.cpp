// Two peers over UDP on 127.0.0.1 play the sample scenario with an avatar, workers and monsters
// given to each player dungeon at its start, on the scripts of the data folder. A monster
// damaged to death inside a step starts its death script in the next step on both peers, and the
// nine sums agree at every step. The hosting peer's game, saved into a slot of a temporary user
// folder and read into a fresh world, steps on with the same sums as the game it was saved from.
#include <gtest/gtest.h>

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
#include "Src/Actors/Game/FreshWorld.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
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
} // namespace
