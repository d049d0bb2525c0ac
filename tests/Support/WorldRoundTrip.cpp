// A program of its own that a test runs twice, each time as a fresh process, to show that a
// saved game comes back whole in another program.
//   world_round_trip first FOLDER: two peers play "SmallDungeon.scenario" on the sample scripts
//     and levels: the start's workers dig and build, and both worlds alike get a squad of three
//     and its pet, a projectile, a trap set off, a quest and a craft in each player dungeon,
//     the dungeon lord's avatar casting a spell, a repair order and a transport order; the
//     host's player orders a kitchen and sends the squad over the world map. While all of it is under way the
//     host saves its game into slot 1, the game generator is reseeded with S as a loaded game's start does,
//     and the host plays on, writes each step's nine sums to "first.sums" and saves into slot 3.
//   world_round_trip second FOLDER: a fresh world reads slot 1, saves it at once into slot 2,
//     is reseeded with S, steps on and writes each step's sums to "second.sums", then saves into
//     slot 4.
//   world_round_trip actor FOLDER: a new game actor with a user folder of its own reads slot 1
//     through the program's load, saves it at once into slot 5, is reseeded with S as it enters
//     play and writes the sums of its steps in play to "actor.sums".
//   world_round_trip unsaved FOLDER: the same play without any save, its sums after the same
//     step to "unsaved.sums".
//   world_round_trip seed FOLDER: the first run's play up to its save, whose world (".vsg")
//     becomes the seed "world-round-trip" of the save-game fuzz target in FOLDER.
// The slots lie in FOLDER's "Save" folder; the exit code is 0 when the run went through.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Common/Crc32.h"
#include "Platform/Audio/Output.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Game/FreshWorld.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Game/RoomPlacement.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Config/Config.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/GameFactories.h"
#include "Src/Game/GameSound.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/WorldMap/WorldMap.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
// Steps from the orders to the save, and after the save.
constexpr size_t kStepsOrdersToSave = 10;
constexpr size_t kStepsAfterSave = 60;
// After the save every frame lasts one step, in every run alike.
constexpr float kStepMs = 50.0f;
// The seed a loaded game's start gives the game generator, in every run alike.
constexpr uint32_t kSeed = 0x5EED;
// The sample spell the avatar casts (Ward) and the mana it is given for it.
constexpr int32_t kSpell = 6;
constexpr int32_t kMana = 500;

std::string s_mode;
std::filesystem::path s_folder;

void WriteSums(const std::vector<NetSyncCrcs>& sums, size_t from, const char* name)
{
    std::ofstream out(s_folder / name, std::ios::binary);
    for (size_t step = from; step < from + kStepsAfterSave && step < sums.size(); ++step)
        for (const int32_t value : sums[step].m_aiValues)
            out.write(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The first navigable cells of the dungeon's grid from a cell on, in index order.
std::vector<int32_t> OpenCells(const CActorSession& world, int8_t dungeon, int32_t from, size_t count)
{
    std::vector<int32_t> cells;
    const CActorDungeon* owner = world.GetDungeon(dungeon);
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    for (int32_t cell = from; grid && cell < grid->GetCellCount() && cells.size() < count; ++cell)
        if (grid->GetCells()[cell].IsNavigable())
            cells.push_back(cell);
    return cells;
}

// The dungeon's first room its workers built, in id order: the watch's gateway stands from the
// start (nullptr while there is none).
const CActorRoom* FirstBuiltRoom(const CActorSession& world, int8_t dungeon)
{
    const CActorDungeon* owner = world.GetDungeon(dungeon);
    if (!owner)
        return nullptr;
    for (const auto& entry : owner->GetRooms())
        if (entry.value && entry.value->GetRoomType() != RoomGateway)
            return entry.value;
    return nullptr;
}

class WorldRoundTrip : public CSampleGameFixture
{
protected:
    WorldRoundTrip() : CSampleGameFixture(ELevels::Sample)
    {
        // The greeting's dialog waits for its voice's length, read from its file (no device).
        CopySampleVoice();
        m_kSound.Init(m_config, &m_manager);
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

    // The two peers play the sample scenario on the sample levels, the start's workers digging
    // and building. In the step that sees the first room dungeon 1's workers built, each peer's
    // world gets the same orders, and the host's player orders a kitchen and sends the new squad
    // to the crypt over the world map. The save comes some steps later.
    void Play(CGameMesh& mesh)
    {
        ASSERT_TRUE(mesh.Connect());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            mesh[i].m_kHost.m_bOnGameLevel = true;
            mesh[i].m_kHost.m_bGiveWalkers = false;
            mesh[i].m_kHost.m_fnVoiceLength = VoiceLength();
        }
        ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            peer.m_fnOnStep = [this, &peer, host = i == 0, given = false](CActorSession& world) mutable
            {
                if (given || !FirstBuiltRoom(world, 1))
                    return;
                given = true;
                const int16_t squad = GiveOrders(peer, world);
                if (!host)
                    return;
                m_ordersAt = peer.m_kStepSums.size() + 1;
                OrderRoomFor(peer, world, 1, "kitchen.room");
                const int32_t crypt =
                    std::stoi(LuaTest::Eval(peer.m_kLua.GetState(), "WorldMapSetUp.cryptPoint"));
                if (squad >= 0)
                    peer.m_kDriver.AddPendingCommand(new CNetCommandSendRaidSquad({squad, int16_t(crypt)}));
            };
        }
        ASSERT_TRUE(mesh.RunUntil([&] { return m_ordersAt > 0; }, 4000));
        ASSERT_NO_FATAL_FAILURE(RunHostTo(mesh, m_ordersAt + kStepsOrdersToSave));
        m_savedAt = mesh.Host().m_kStepSums.size();
    }
    // The orders both worlds get alike; the new squad's id (-1 when it failed).
    static int16_t GiveOrders(CGamePeer& peer, CActorSession& world)
    {
        CActorSquad* squad = world.CreateSquad(1, 5);
        EXPECT_NE(squad, nullptr);
        const std::vector<int32_t> cells = OpenCells(world, 1, 30, 5);
        EXPECT_EQ(cells.size(), 5u);
        if (!squad || cells.size() != 5u)
            return -1;
        for (size_t k = 0; k < 3; ++k)
        {
            CActorCharacter* imp = world.SpawnCharacter(1, cells[k], "Imp.character", 1, 0, 1);
            EXPECT_NE(imp, nullptr);
            if (!imp || squad->AddMember(*imp) == CActorSquad::kJoinRefused)
                return -1;
        }
        squad->SetPet("Bat.squadpet");
        EXPECT_NE(squad->GetPet(), nullptr);
        EXPECT_NE(world.AddTrapProjectile(squad->GetLeader(), 0, 2, 3, nullptr, false, 40.0f,
                                          {Common::FixedVector3::FromWorld(500.0f), 0, 0}),
                  nullptr);
        // A trap set off, a quest with an objective, and a craft in each player dungeon.
        CActorTrap* trap = world.CreateTrap(1, 1, "flamewall", cells[3], 90);
        EXPECT_NE(trap, nullptr);
        if (trap)
            trap->Activate();
        const DataSheetManager* sheets = DataSheetManager::GetActive();
        const int32_t kitchen = sheets ? sheets->SheetNameToId("kitchen.room") : DataSheetManager::kNoSheet;
        EXPECT_NE(kitchen, DataSheetManager::kNoSheet);
        for (int8_t index = 1; index <= 2; ++index)
        {
            CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(index);
            EXPECT_NE(dungeon, nullptr);
            CActorCrafter* crafter = dungeon ? dungeon->GetCrafter() : nullptr;
            if (!crafter)
                return -1;
            crafter->UnlockPackage(1, CActorCrafter::kKindItems, 0);
            crafter->AddCraft(RoomKitchen, 0, RecipeType_Room, kitchen, 40 + index, 0, 0);
        }
        CActorPlayerDungeon& own = *world.GetPlayerDungeon(1);
        CDungeonScenario& scenario = *own.GetScenario();
        const int32_t quest = scenario.StartQuest(QuestMain, "QUEST_MAIN", "MainQuest");
        scenario.AddQuestObjective(quest, "OBJECTIVE", "DETAILS", "OnObjective");
        // The dungeon lord's avatar, in its lord body with the body's effects, casts a spell;
        // the first room waits for its repair, and a bag waits for a worker to carry it.
        CActorCharacter* lord = world.SpawnCharacter(1, cells[4], "Avatar.character", 1, 0, true);
        EXPECT_TRUE(lord && lord->GetLordModel());
        if (!lord)
            return -1;
        const uint16_t avatar = lord->GetId();
        own.SetAvatarId(avatar);
        own.GetEconomy().AlterMana(kMana);
        EXPECT_TRUE(own.GetSpells()->Cast(kSpell, avatar, 11, 12));
        const CActorRoom* first = FirstBuiltRoom(world, 1);
        EXPECT_NE(first, nullptr);
        if (first)
            own.AddRepairRequest(new CRepairRequest(&world, 1, int16_t(first->GetId())));
        CLuaManager::CScopedCurrent current(&peer.m_kLua);
        lua_State* L = peer.m_kLua.GetState();
        EXPECT_EQ(LuaTest::Eval(L, "(dkCreateTransportRequest('TransportBag', 1, " +
                                       std::to_string(cells[0]) + ", 90, 1))"),
                  "1");
        // The dungeon's greeting starts in a thread of its root script: its dialog waits for its
        // voice on every peer.
        EXPECT_EQ(luaL_dostring(L, "DialogDone = true"), 0);
        CLuaCoroutine* root = own.GetRootCoroutine();
        EXPECT_NE(root, nullptr);
        if (root)
        {
            lua_settop(L, 0);
            lua_pushstring(L, "DungeonWelcome");
            lua_pushnumber(L, 1);
            EXPECT_GE(root->StartNewThread("DungeonWelcome", L), 0);
            lua_settop(L, 0);
        }
        return squad->GetSquadId();
    }
    // Whether the greeting's dialog of dungeon 1 has ended on the script host.
    static bool WelcomeDone(CLuaManager& lua)
    {
        return LuaTest::Eval(lua.GetState(), "tostring(WelcomeDone[1])") == "true";
    }
    std::function<uint32_t(const char*)> VoiceLength()
    {
        return [this](const char* key) { return m_kSound.GetVoiceLengthMs(key); };
    }
    // Each thing the orders began is still under way.
    static void ExpectUnderWay(CActorSession& world, CLuaManager& lua)
    {
        EXPECT_EQ(LuaTest::Eval(lua.GetState(), "tostring(WelcomeStarted[1])"), "true");
        EXPECT_FALSE(WelcomeDone(lua)) << "the greeting's dialog waits";
        const CActorPlayerDungeon& own = *world.GetPlayerDungeon(1);
        EXPECT_GT(own.GetBuildRequests().Count(), 0) << "the start's order is being dug and built";
        EXPECT_GT(own.GetRepairRequests().Count(), 0);
        EXPECT_GT(own.GetTransportRequests().Count(), 0);
        const CSpell* spell = own.GetSpells()->GetSpell(kSpell);
        EXPECT_TRUE(spell && spell->m_fCooldown > 0.0f);
        EXPECT_GT(world.GetWorldMap()->GetTravelCount(), 0) << "the squad is on its way";
    }
    // Each peer's game generator takes the seed once the peer has run the save's step: at once
    // when it has, else at the end of that step. From then on each peer notes the step its
    // greeting's dialog ended at.
    void ReseedAfterTheSave(CGameMesh& mesh)
    {
        m_welcomeDone.assign(mesh.Size(), 0);
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            ASSERT_LE(peer.m_kStepSums.size(), m_savedAt) << "peer " << i << " ran past the save";
            const bool now = peer.m_kStepSums.size() == m_savedAt;
            if (now)
                peer.m_kHost.GetRandom().Seed(kSeed);
            peer.m_fnOnStep =
                [this, &peer, &done = m_welcomeDone[i], at = now ? 0 : m_savedAt - 1](CActorSession&)
            {
                if (peer.m_kStepSums.size() == at)
                    peer.m_kHost.GetRandom().Seed(kSeed);
                if (done == 0 && WelcomeDone(peer.m_kLua))
                    done = peer.m_kStepSums.size() + 1 - m_savedAt;
            };
        }
    }
    // The steps after the save at which the greeting's dialog ended, one per peer (0: it did not
    // end).
    static void WriteWelcome(const std::vector<size_t>& steps, const std::string& name)
    {
        std::ofstream out(s_folder / name);
        for (const size_t step : steps)
            out << step << "\n";
    }
    // Frames until the host has run exactly the steps (one step at most per frame).
    static void RunHostTo(CGameMesh& mesh, size_t steps, float frameMs = 20.0f)
    {
        ASSERT_TRUE(mesh.RunUntil([&] { return mesh.Host().m_kStepSums.size() >= steps; }, 4000, frameMs));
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
    // The peer's game actor starts the slot's game through the program's own links, until its
    // world is read.
    void LoadSlot(CGameMesh& mesh, int64_t slot)
    {
        CGamePeer& peer = mesh.Host();
        UseSlot(slot);
        ASSERT_TRUE(peer.LoadGame(m_saves));
        ASSERT_TRUE(mesh.RunUntil([&] { return !m_saves.IsLoading(); }, 600));
        ASSERT_NE(peer.m_kActor.GetSession(), nullptr);
        ASSERT_GT(peer.m_kActor.GetSession()->GetDungeons().Count(), 0) << "the slot's world was read";
    }
    // A new game actor with a user folder of its own reads slot 1 through the program's load and
    // saves it at once into slot 5; from the step that enters play on (reseeded with S), its sums
    // and the greeting's end go to "actor.sums" and "actor.welcome".
    void PlayLoadedByAGameActor()
    {
        CGameMesh mesh(m_manager, 1, ESession::Loopback);
        CGamePeer& peer = mesh.Host();
        peer.m_kHost.m_bOnGameLevel = true;
        peer.m_kHost.m_bGiveWalkers = false;
        peer.m_kHost.m_fnVoiceLength = VoiceLength();
        ASSERT_NO_FATAL_FAILURE(LoadSlot(mesh, 1));
        ASSERT_NO_FATAL_FAILURE(ExpectUnderWay(*peer.m_kActor.GetSession(), peer.m_kLua));
        UseSlot(5);
        ASSERT_TRUE(peer.SaveGame(m_saves, kScenario));
        size_t firstPlayStep = 0;
        std::vector<size_t> welcomeDone{0};
        peer.m_fnOnStep = [&, playing = false](CActorSession&) mutable
        {
            if (!playing && peer.In<CStateGamePlay>())
            {
                peer.m_kHost.GetRandom().Seed(kSeed);
                firstPlayStep = peer.m_kStepSums.size() + 1;
            }
            else if (playing && welcomeDone[0] == 0 && WelcomeDone(peer.m_kLua))
                welcomeDone[0] = peer.m_kStepSums.size() + 1 - firstPlayStep;
            playing = playing || peer.In<CStateGamePlay>();
        };
        ASSERT_TRUE(mesh.RunUntil([&] { return firstPlayStep > 0; }, 600));
        ASSERT_TRUE(mesh.RunUntil([&] { return peer.m_kStepSums.size() >= firstPlayStep + kStepsAfterSave; },
                                  4000, kStepMs));
        WriteSums(peer.m_kStepSums, firstPlayStep, "actor.sums");
        WriteWelcome(welcomeDone, "actor.welcome");
    }

    CCampaignInfo m_kCampaign;
    CSaveManager m_saves;
    size_t m_ordersAt = 0;
    size_t m_savedAt = 0;
    std::vector<size_t> m_welcomeDone;
    CConfig m_config;
    CGameSound m_kSound{Audio::NullOutputFactory()};
};

TEST_F(WorldRoundTrip, Run)
{
    if (s_mode == "first" || s_mode == "unsaved" || s_mode == "seed")
    {
        CGameMesh mesh(m_manager, 2, ESession::Loopback);
        ASSERT_NO_FATAL_FAILURE(Play(mesh));
        CGamePeer& host = mesh.Host();
        ASSERT_NO_FATAL_FAILURE(ExpectUnderWay(*host.m_kActor.GetSession(), host.m_kLua));
        if (s_mode == "seed")
        {
            UseSlot(1);
            ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
            const auto slot = CSaveManager::BuildSlotNames((s_folder / "Save").string(), m_kCampaign);
            std::filesystem::copy_file(slot.m_sWorld, s_folder / "world-round-trip",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::remove_all(s_folder / "Save");
            return;
        }
        if (s_mode == "first")
        {
            UseSlot(1);
            ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
        }
        ASSERT_NO_FATAL_FAILURE(ReseedAfterTheSave(mesh));
        // Frames of one step each from here, as the loading run steps and updates its world.
        ASSERT_NO_FATAL_FAILURE(RunHostTo(mesh, m_savedAt + kStepsAfterSave, kStepMs));
        WriteSums(host.m_kStepSums, m_savedAt, s_mode == "first" ? "first.sums" : "unsaved.sums");
        WriteWelcome(m_welcomeDone, s_mode + ".welcome");
        std::ofstream(s_folder / (s_mode + ".step")) << m_savedAt;
        if (s_mode == "first")
        {
            UseSlot(3);
            ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
        }
        return;
    }
    if (s_mode == "actor")
    {
        ASSERT_NO_FATAL_FAILURE(PlayLoadedByAGameActor());
        return;
    }
    ASSERT_EQ(s_mode, "second");
    SFreshWorld fresh(m_manager, true);
    fresh.host.m_fnVoiceLength = VoiceLength();
    // The play screen the scripts show their icons on.
    CActorGui gui;
    auto* play = new CStateGuiPlay();
    ASSERT_TRUE(gui.ChangeState(play));
    fresh.host.m_pGui = &gui;
    {
        CLuaManager::CScopedCurrent current(&fresh.lua);
        UseSlot(1);
        ASSERT_TRUE(fresh.ReadSlot(m_saves));
        fresh.world->StartPlay();
    }
    // As the play screen's first update does.
    play->GetInfoIconManager().Update(&fresh.world->GetRestoredInfoIcons());
    ASSERT_NO_FATAL_FAILURE(ExpectUnderWay(*fresh.world, fresh.lua));
    ASSERT_TRUE(SaveFresh(fresh, 2));
    fresh.host.GetRandom().Seed(kSeed);
    std::vector<NetSyncCrcs> sums;
    std::vector<size_t> welcomeDone{0};
    for (size_t k = 0; k < kStepsAfterSave; ++k)
    {
        sums.push_back(fresh.Step());
        ASSERT_NO_FATAL_FAILURE(fresh.Frame(kStepMs));
        if (welcomeDone[0] == 0 && WelcomeDone(fresh.lua))
            welcomeDone[0] = k + 1;
    }
    WriteSums(sums, 0, "second.sums");
    WriteWelcome(welcomeDone, "second.welcome");
    ASSERT_TRUE(SaveFresh(fresh, 4));
    gui.Shutdown();
    fresh.host.m_pGui = nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3)
        return 2;
    s_mode = argv[1];
    s_folder = argv[2];
    // As the program does at start-up: the workers' build orders are saved by class.
    Gnar::RegisterGameFactories();
    return RUN_ALL_TESTS();
}
