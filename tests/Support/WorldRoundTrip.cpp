// A program of its own that a test runs twice, each time as a fresh process, to show that a
// saved game comes back whole in another program.
//   world_round_trip first FOLDER: two peers play "SmallDungeon.scenario" on the sample scripts
//     (with a squad of three and its pet, a projectile in flight, a trap set off, a quest and a
//     craft in each player dungeon, given to both worlds alike),
//     the host saves its game into slot 1, plays on and writes each step's nine sums to
//     "first.sums", then saves into slot 3.
//   world_round_trip second FOLDER: a fresh world reads slot 1, saves it at once into slot 2,
//     steps on and writes each step's sums to "second.sums", then saves into slot 4.
//   world_round_trip unsaved FOLDER: the same play without any save, its sums after the same
//     step to "unsaved.sums".
// The slots lie in FOLDER's "Save" folder; the exit code is 0 when the run went through.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Game/FreshWorld.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/SaveManager/SaveManager.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
// Steps played before the save, and steps each run plays after it.
constexpr size_t kStepsBeforeSave = 60;
constexpr size_t kStepsAfterSave = 40;

std::string s_mode;
std::filesystem::path s_folder;

void WriteSums(const std::vector<NetSyncCrcs>& sums, size_t from, const char* name)
{
    std::ofstream out(s_folder / name, std::ios::binary);
    for (size_t step = from; step < from + kStepsAfterSave && step < sums.size(); ++step)
        for (const int32_t value : sums[step].m_aiValues)
            out.write(reinterpret_cast<const char*>(&value), sizeof(value));
}

class WorldRoundTrip : public CSampleGameFixture
{
protected:
    WorldRoundTrip()
    {
        std::filesystem::create_directories(s_folder / "Save");
        m_saves.SetSaveFolder((s_folder / "Save").string());
        m_saves.SetUserIdSource([] { return int64_t(4004); });
        CSaveManager::SGameLinks& links = m_saves.GetGameLinks();
        links.m_fnCurrentCampaign = [this] { return &m_kCampaign; };
        links.m_fnFindScenario = [this](uint32_t key) -> const CDataSheet_Scenario*
        {
            return key == Common::Crc32String(kScenario, 0xFFFFFFFFu)
                       ? GetSheet<CDataSheet_Scenario>(&m_manager, kScenario)
                       : nullptr;
        };
    }
    void UseSlot(int64_t slot) { m_kCampaign.m_iCreationTime = slot; }

    // The two peers play the sample scenario for the steps before the save; ten steps before it
    // each peer's world gets, in the same step, a squad of three imps with a pet and a projectile
    // flying at its leader.
    void Play(CGameMesh& mesh)
    {
        ASSERT_TRUE(mesh.Connect());
        ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
        const size_t start = mesh.Host().m_kStepSums.size();
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            peer.m_fnOnStep = [&peer, at = start + kStepsBeforeSave - 10](CActorSession& world)
            {
                if (peer.m_kStepSums.size() == at)
                    GiveOrders(world);
            };
        }
        ASSERT_TRUE(mesh.RunBothTo(start + kStepsBeforeSave, 4000));
    }
    static void GiveOrders(CActorSession& world)
    {
        CActorSquad* squad = world.CreateSquad(1, 5);
        ASSERT_NE(squad, nullptr);
        for (int32_t cell = 30; cell < 33; ++cell)
        {
            CActorCharacter* imp = world.SpawnCharacter(1, cell, "Imp.character", 1, 0, 1);
            ASSERT_NE(imp, nullptr);
            ASSERT_NE(squad->AddMember(*imp), CActorSquad::kJoinRefused);
        }
        squad->SetPet("Bat.squadpet");
        ASSERT_NE(squad->GetPet(), nullptr);
        ASSERT_NE(world.AddTrapProjectile(squad->GetLeader(), 0, 2, 3, nullptr, false, 40.0f,
                                          {Common::FixedVector3::FromWorld(500.0f), 0, 0}),
                  nullptr);
        // A trap set off, a quest with an objective, and a craft in each player dungeon.
        CActorTrap* trap = world.CreateTrap(1, 1, "flamewall", 40, 90);
        ASSERT_NE(trap, nullptr);
        trap->Activate();
        for (int8_t index = 1; index <= 2; ++index)
        {
            CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(index);
            ASSERT_NE(dungeon, nullptr);
            CActorCrafter* crafter = dungeon->GetCrafter();
            ASSERT_NE(crafter, nullptr);
            crafter->UnlockPackage(1, CActorCrafter::kKindItems, 0);
            crafter->AddCraft(RoomKitchen, 0, RecipeType_Room, 0, 40 + index, 0, 0);
        }
        CDungeonScenario& scenario = *world.GetPlayerDungeon(1)->GetScenario();
        const int32_t quest = scenario.StartQuest(QuestMain, "QUEST_MAIN", "MainQuest");
        scenario.AddQuestObjective(quest, "OBJECTIVE", "DETAILS", "OnObjective");
    }
    // Frames until the host has run exactly the steps (one step at most per frame).
    static void RunHostTo(CGameMesh& mesh, size_t steps)
    {
        ASSERT_TRUE(mesh.RunUntil([&] { return mesh.Host().m_kStepSums.size() >= steps; }, 4000));
        ASSERT_EQ(mesh.Host().m_kStepSums.size(), steps);
    }
    // The fresh world's game goes into the slot.
    bool SaveFresh(SFreshWorld& fresh, int64_t slot)
    {
        UseSlot(slot);
        CSaveManager::SGameLinks& links = m_saves.GetGameLinks();
        links.m_fnSession = [&fresh] { return fresh.world.get(); };
        links.m_fnSaveScripts = [&fresh](std::string& bytes) { return fresh.lua.SaveToBytes(bytes); };
        m_saves.GetHeader().m_uScenarioKey = Common::Crc32String(kScenario, 0xFFFFFFFFu);
        CLuaManager::CScopedCurrent current(&fresh.lua);
        return m_saves.Save();
    }

    CCampaignInfo m_kCampaign;
    CSaveManager m_saves;
};

TEST_F(WorldRoundTrip, Run)
{
    if (s_mode == "first" || s_mode == "unsaved")
    {
        CGameMesh mesh(m_manager, 2, ESession::Loopback);
        ASSERT_NO_FATAL_FAILURE(Play(mesh));
        CGamePeer& host = mesh.Host();
        RunHostTo(mesh, host.m_kStepSums.size());
        const size_t savedAt = host.m_kStepSums.size();
        if (s_mode == "first")
        {
            UseSlot(1);
            ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
        }
        ASSERT_NO_FATAL_FAILURE(RunHostTo(mesh, savedAt + kStepsAfterSave));
        WriteSums(host.m_kStepSums, savedAt, s_mode == "first" ? "first.sums" : "unsaved.sums");
        std::ofstream(s_folder / (s_mode + ".step")) << savedAt;
        if (s_mode == "first")
        {
            UseSlot(3);
            ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
        }
        return;
    }
    ASSERT_EQ(s_mode, "second");
    SFreshWorld fresh(m_manager);
    {
        CLuaManager::CScopedCurrent current(&fresh.lua);
        UseSlot(1);
        ASSERT_TRUE(fresh.ReadSlot(m_saves));
        fresh.world->StartPlay();
    }
    ASSERT_TRUE(SaveFresh(fresh, 2));
    std::vector<NetSyncCrcs> sums;
    for (size_t k = 0; k < kStepsAfterSave; ++k)
        sums.push_back(fresh.Step());
    WriteSums(sums, 0, "second.sums");
    ASSERT_TRUE(SaveFresh(fresh, 4));
}
} // namespace

// The session host's application object starts SDL, which may open libdbus for the screen
// saver: that connection lives as long as the program and is never freed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3)
        return 2;
    s_mode = argv[1];
    s_folder = argv[2];
    return RUN_ALL_TESTS();
}
