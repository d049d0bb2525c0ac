// Two peers over UDP on 127.0.0.1 play the sample scenario's story on the scripts of the data
// folder: "StartScenario" runs under the central zone's root, lifts the fog around a point of
// each player, starts the main quest, plays the crypt keeper's dialog, which the second player
// skips, waits for the first player's click and plays the crypt's full cut scene. Meanwhile each
// player dungeon greets its player in a thread of its own: a dialog as long as its voice file
// says, shown and spoken only on that player's machine while the thread waits on both. Every peer
// resumes the same coroutine at the same step, enters and leaves the crypt at the same steps,
// explores the same fog and keeps equal sums at every step; the hosting peer's game, saved and
// read by a fresh world, keeps its quests, fog points and gateways and saves the same bytes.
//
// The fog points and the click wait are given as stand-ins that do what those functions do on
// every peer, through the game's own entry points; the quests, dialogs and the full cut scene are
// the game's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Platform/Audio/Output.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/FowPoint.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/QuestObjective.h"
#include "Src/Actors/Game/FreshWorld.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Gui/InfoIconManager.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Config/Config.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/GameFactories.h"
#include "Src/Game/GameSound.h"
#include "Src/Level/Level.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Src/Net/NetCommands.h"
#include "Src/SaveManager/SaveManager.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
// The seed a loaded game's start gives the game generator, on every peer alike.
constexpr uint32_t kSeed = 0x5EED;
// Steps compared after a save: the two greetings' 56 each, one after the other, and some more.
constexpr size_t kStepsAfterSave = 120;

// (every player, dungeon of the cell, cell, radius): a point per player dungeon's team.
int FakeAddFowPoint(lua_State* L)
{
    CLuaArgs args(L, "dkAddFowPoint");
    CActorSession* world = args.World();
    CActorCentralZone* central = world ? world->GetCentralZone() : nullptr;
    const CActorDungeon* owner = world ? world->GetDungeon(args.Int(2)) : nullptr;
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    const int32_t index = args.Int(3);
    const CNavCell* cell =
        grid && index >= 0 && index < grid->GetCellCount() ? grid->GetCell(index) : nullptr;
    lua_settop(L, 0);
    lua_newtable(L);
    if (!central || !cell)
        return 1;
    const Common::FixedVector3 centre = grid->GetCellPosition(*cell);
    for (int32_t player = 1; player <= world->GetPlayerCount(); ++player)
    {
        const int8_t team = static_cast<int8_t>(world->GetDungeon(player)->GetTeam());
        lua_pushnumber(L, central->AddFowPoint(centre, Common::FixedVector3::FromWorld(1500.0f), team));
        lua_rawseti(L, 1, player);
    }
    return 1;
}

// (dungeon, character, kind, cursor): the dungeon's scenario waits with the calling coroutine.
int FakeWaitForClick(lua_State* L)
{
    CLuaArgs args(L, "dkWaitForClick");
    CActorSession* world = args.World();
    CActorPlayerDungeon* dungeon = world ? world->GetPlayerDungeon(args.Int(1)) : nullptr;
    CLuaCoroutine* caller = args.Caller();
    if (!dungeon || !caller)
        return 0;
    caller->SetWaitCount(caller->GetWaitCount() + 1);
    dungeon->GetScenario()->WaitForClick(caller->GetId(), static_cast<int16_t>(args.Int(2)), args.Int(3),
                                         args.Int(4));
    return args.Suspend();
}

// An audio device that opens and pulls nothing.
class CSilentDevice : public Audio::Output
{
public:
    int GetDriverCount() override { return 1; }
    bool GetDriverName(int driver, std::string& name) override
    {
        name = "silent device";
        return driver == 0;
    }
    Audio::RESULT Start(int, int, int, MixCallback) override { return Audio::OK; }
    void Stop() override {}
};

// The stand-ins by name. The game's own functions are kept in the registry and go back in place
// before the script host's state is saved: the save knows the game's functions, not the test's.
const luaL_Reg kStandIns[] = {{"dkAddFowPoint", FakeAddFowPoint}, {"dkWaitForClick", FakeWaitForClick}};

std::string OwnKey(const char* name)
{
    return std::string("ScenarioPeersTest.") + name;
}

void PutStandIns(lua_State* L)
{
    for (const luaL_Reg& function : kStandIns)
    {
        lua_getglobal(L, function.name);
        lua_setfield(L, LUA_REGISTRYINDEX, OwnKey(function.name).c_str());
        lua_register(L, function.name, function.func);
    }
}

void PutOwnFunctionsBack(lua_State* L)
{
    for (const luaL_Reg& function : kStandIns)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, OwnKey(function.name).c_str());
        lua_setglobal(L, function.name);
    }
}

// The steps at which one peer saw the story move on.
struct SStory
{
    int dialogDone = -1;
    int clickAnswered = -1;
    std::vector<int> entered;
    std::vector<int> left;
    int cryptDone = -1;
    // The steps at which each player dungeon's greeting started and ended.
    int welcomeStarted[2] = {-1, -1};
    int welcomeDone[2] = {-1, -1};
};

class ScenarioPeersTest : public GameTest::CSampleGameFixture
{
protected:
    ScenarioPeersTest() : CSampleGameFixture(ELevels::Sample)
    {
        RegisterGameFactories(); // as the program does at start-up: the kitchens' orders are saved
        CopySampleVoice();
        std::filesystem::create_directories(m_saveFolder);
        m_saves.SetSaveFolder(m_saveFolder.string());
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

    static std::string Value(CGamePeer& peer, const std::string& expression)
    {
        return LuaTest::Eval(peer.m_kLua.GetState(), expression);
    }

    // Each peer's script host gets the stand-ins; each step notes where the story stands.
    void Prepare(CGameMesh& mesh)
    {
        m_stories.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            PutStandIns(peer.m_kLua.GetState());
            // The story plays with the start's squad and its carried loot bag.
            ASSERT_EQ(luaL_dostring(peer.m_kLua.GetState(), "ScenarioStoryOn = true"), 0);
            // The dungeons stand on the sample levels, the central zone on its 64 x 64 cells.
            peer.m_kHost.m_bOnGameLevel = true;
            // The dialog's voice length comes from its file: the first peer has an audio device,
            // the second none.
            m_sounds.push_back(std::make_unique<CGameSound>(
                i == 0 ? Audio::OutputFactory([] { return std::make_unique<CSilentDevice>(); })
                       : Audio::NullOutputFactory()));
            m_sounds.back()->Init(m_config, &m_manager);
            peer.m_kHost.m_fnVoiceLength = [sound = m_sounds.back().get()](const char* key)
            { return sound->GetVoiceLengthMs(key); };
            SStory& story = m_stories[i];
            peer.m_fnOnStep = [&peer, &story, playing = false](CActorSession& world) mutable
            {
                const int step = peer.m_kDriver.GetStepCount();
                if (story.dialogDone < 0 && Value(peer, "tostring(DialogDone)") == "true")
                    story.dialogDone = step;
                if (story.clickAnswered < 0 && Value(peer, "tostring(ClickAnswer ~= nil)") == "true")
                    story.clickAnswered = step;
                if (story.cryptDone < 0 && Value(peer, "tostring(CryptDone)") == "true")
                    story.cryptDone = step;
                for (int d = 0; d < 2; ++d)
                {
                    const std::string index = std::to_string(d + 1);
                    if (story.welcomeStarted[d] < 0 &&
                        Value(peer, "tostring(WelcomeStarted[" + index + "])") == "true")
                        story.welcomeStarted[d] = step;
                    if (story.welcomeDone[d] < 0 &&
                        Value(peer, "tostring(WelcomeDone[" + index + "])") == "true")
                        story.welcomeDone[d] = step;
                }
                const bool now = world.GetActiveCutSceneZone() != nullptr;
                if (now != playing)
                    (now ? story.entered : story.left).push_back(step);
                playing = now;
            };
        }
    }

    // The peers connect and play the scenario until the crypt keeper's dialog has held its
    // coroutine for 20 steps of the second peer.
    void PlayIntoTheCryptDialog(CGameMesh& mesh)
    {
        Prepare(mesh);
        ASSERT_TRUE(mesh.Connect());
        ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
        m_playFrom = mesh.Host().m_kStepSums.size();
        ASSERT_TRUE(mesh.RunUntil([&] { return mesh[1].m_kStepSums.size() >= m_playFrom + 20; }, 600));
    }

    // From the save's step on (the host ran it), each peer's generator takes the seed at the
    // end of that step and the peer notes the steps after the save at which its greetings ended.
    void ReseedAfterTheSave(CGameMesh& mesh, size_t saved)
    {
        m_welcomeAfterSave.assign(mesh.Size(), {0, 0});
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            ASSERT_LE(peer.m_kStepSums.size(), saved) << "peer " << i << " ran past the save";
            if (peer.m_kStepSums.size() == saved)
                peer.m_kHost.GetRandom().Seed(kSeed);
            peer.m_fnOnStep =
                [&peer, story = peer.m_fnOnStep, &done = m_welcomeAfterSave[i], saved](CActorSession& world)
            {
                story(world);
                if (peer.m_kStepSums.size() + 1 == saved)
                    peer.m_kHost.GetRandom().Seed(kSeed);
                if (peer.m_kStepSums.size() >= saved)
                    NoteWelcomesDone(peer, done, peer.m_kStepSums.size() + 1 - saved);
            };
        }
    }
    // The step at which each greeting has ended, when it first has.
    static void NoteWelcomesDone(CGamePeer& peer, std::array<size_t, 2>& done, size_t step)
    {
        for (int d = 0; d < 2; ++d)
            if (done[d] == 0 && Value(peer, "tostring(WelcomeDone[" + std::to_string(d + 1) + "])") == "true")
                done[d] = step;
    }

    static void ExpectSameExploredPlanes(CActorSession& a, CActorSession& b)
    {
        const auto& records = a.GetCentralZone()->GetFogRecords();
        ASSERT_EQ(records.Count(), b.GetCentralZone()->GetFogRecords().Count());
        for (const auto& entry : records)
        {
            const CPlayerFogOfWar* other = b.GetCentralZone()->FindFogOfWar(entry.key);
            ASSERT_NE(other, nullptr) << int(entry.key);
            const uint8_t* plane = entry.value->GetExploredPlane();
            const size_t bytes = size_t(CPlayerFogOfWar::kPlaneSide) * CPlayerFogOfWar::kPlaneSide;
            EXPECT_EQ(std::memcmp(plane, other->GetExploredPlane(), bytes), 0) << int(entry.key);
            EXPECT_LT(*std::min_element(plane, plane + bytes), CPlayerFogOfWar::kFog)
                << "the fog-of-war point of team " << int(entry.key) << " explored its ground";
        }
    }

    TestSupport::CTempFolder m_user{"ScenarioPeersUser"};
    const std::filesystem::path m_saveFolder = m_user.Path() / "Save";
    CCampaignInfo m_kCampaign;
    CSaveManager m_saves;
    std::vector<SStory> m_stories;
    std::vector<std::array<size_t, 2>> m_welcomeAfterSave;
    // The host's steps when all peers began to play.
    size_t m_playFrom = 0;
    CConfig m_config;
    std::vector<std::unique_ptr<CGameSound>> m_sounds;
};

TEST_F(ScenarioPeersTest, TheSampleStoryPlaysAlikeOnTwoPeersAndItsSavedGameReadsBackWhole)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheCryptDialog(mesh));
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];

    // The dialog holds the scenario's coroutine on both peers until the second player skips it.
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        EXPECT_EQ(Value(mesh[i], "tostring(ScenarioStarted)"), "true");
        EXPECT_EQ(Value(mesh[i], "tostring(DialogDone)"), "false");
        for (int32_t player = 1; player <= 2; ++player)
            EXPECT_TRUE(world.GetPlayerDungeon(player)->GetScenario()->IsDialogActive()) << player;
        EXPECT_EQ(world.GetCentralZone()->GetFowPoints().Count(), 2);
    }
    client.m_kDriver.AddPendingCommand(new CNetCommandSkipDialog({2}));
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            for (size_t i = 0; i < mesh.Size(); ++i)
                if (mesh[i].m_kActor.GetSession()->GetPlayerDungeon(1)->GetScenario()->GetClickWait() < 0)
                    return false;
            return true;
        },
        600));

    // Each dungeon's greeting waits its voice's 2.3 s and half a second, 56 steps, on both peers.
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return m_stories[0].welcomeDone[1] >= 0 && m_stories[1].welcomeDone[1] >= 0; }, 1000));
    for (int d = 0; d < 2; ++d)
    {
        SCOPED_TRACE("dungeon " + std::to_string(d + 1));
        EXPECT_GE(m_stories[0].welcomeStarted[d], m_stories[0].dialogDone);
        EXPECT_EQ(m_stories[0].welcomeStarted[d], m_stories[1].welcomeStarted[d]);
        EXPECT_EQ(m_stories[0].welcomeDone[d], m_stories[1].welcomeDone[d]);
        EXPECT_EQ(m_stories[0].welcomeDone[d] - m_stories[0].welcomeStarted[d], 56);
    }
    // Each player's machine showed and spoke its own dungeon's greeting only.
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const std::string own = std::to_string(i + 1);
        EXPECT_EQ(mesh[i].m_kHost.m_kDialogTexts,
                  (std::vector<std::string>{"dialog_crypt.keeper|crypt keeper",
                                            "dialog_dungeon.welcome|keeper " + own}));
        EXPECT_EQ(mesh[i].m_kHost.m_kDialogVoices,
                  (std::vector<std::string>{"dialog_crypt.keeper", "dialog_dungeon.welcome"}));
        EXPECT_EQ(Value(mesh[i], "WelcomedPlayers"), "2");
        const CQuest* quest =
            mesh[i].m_kActor.GetSession()->GetPlayerDungeon(int32_t(i + 1))->GetScenario()->GetMainQuest();
        ASSERT_NE(quest, nullptr);
        EXPECT_STREQ(quest->FindObjective(1)->GetCounter(), "2 / 2");
        // The greeting's event, once, in orange, among the game's own labels.
        std::vector<uint32_t> welcomes;
        for (const CScenarioHud::SEvent& label : mesh[i].m_kHost.m_hud.GetEventLabels())
            if (label.m_text == "event_dungeon.welcome")
                welcomes.push_back(label.m_colour.GetWord());
        EXPECT_EQ(welcomes, std::vector<uint32_t>{0xFFDA8118u});
        // And its icon over the own dungeon's hall, the first script icon of the machine.
        auto* play = dynamic_cast<CStateGuiPlay*>(mesh[i].m_kGui.GetCurrentState());
        ASSERT_NE(play, nullptr);
        const CInfoIconManager::SScriptIcon* icon = play->GetInfoIconManager().FindScriptIcon(0);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->m_iDungeon, int8_t(i + 1));
        EXPECT_EQ(icon->m_name, "icon_welcome");
        EXPECT_EQ(play->GetInfoIconManager().GetScriptIcons().size(), 1u);
    }

    // The first player's click answers the wait on both peers.
    host.m_kDriver.AddPendingCommand(new CNetCommandSendClickForWait({1, 0, 3, 77, -5}));
    ASSERT_TRUE(
        mesh.RunUntil([&] { return m_stories[0].cryptDone >= 0 && m_stories[1].cryptDone >= 0; }, 2000));
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() >= m_playFrom + 600; }, 4000));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        EXPECT_EQ(Value(mesh[i], "table.concat(ClickAnswer, ',')"), "0,77,-5,3") << "b, i1, i2, s";
        EXPECT_EQ(Value(mesh[i], "tostring(CryptEntered)"), "1");
        EXPECT_NE(Value(mesh[i], "tostring(CryptWalker)"), "-1") << "the crypt's walker came out";
        EXPECT_EQ(m_stories[i].entered.size(), 1u);
        EXPECT_EQ(m_stories[i].left.size(), 1u);
        EXPECT_EQ(mesh[i].m_kActor.GetSession()->GetActiveCutSceneZone(), nullptr);
    }
    EXPECT_GT(m_stories[0].dialogDone, 0);
    EXPECT_EQ(m_stories[0].dialogDone, m_stories[1].dialogDone);
    EXPECT_GT(m_stories[0].clickAnswered, m_stories[0].dialogDone);
    EXPECT_EQ(m_stories[0].clickAnswered, m_stories[1].clickAnswered);
    EXPECT_EQ(m_stories[0].entered, m_stories[1].entered);
    EXPECT_EQ(m_stories[0].left, m_stories[1].left);
    EXPECT_GT(m_stories[0].left[0], m_stories[0].entered[0]);
    EXPECT_EQ(m_stories[0].cryptDone, m_stories[1].cryptDone);
    ExpectSameExploredPlanes(*host.m_kActor.GetSession(), *client.m_kActor.GetSession());
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));

    // The hosting peer's game goes into the slot between two frames.
    CActorSession& saved = *host.m_kActor.GetSession();
    SerialTest::Bytes savedBytes;
    PutOwnFunctionsBack(host.m_kLua.GetState());
    ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
    {
        CLuaManager::CScopedCurrent current(&host.m_kLua);
        savedBytes = SerialTest::WriteBytes(saved);
    }
    // The fresh program's level registers the sample rooms, whose nodes the saved rooms name.
    CLevel level;
    SFreshWorld fresh(m_manager);
    fresh.host.m_pLevel = &level;
    CLevel* const outerLevel = CLevel::GetCurrent();
    CLevel::SetCurrent(&level);
    level.RegisterAll();
    CLuaManager::CScopedCurrent current(&fresh.lua);
    const bool readBack = fresh.ReadSlot(m_saves);
    CLevel::SetCurrent(outerLevel);
    ASSERT_TRUE(readBack);
    CActorSession& world = *fresh.world;
    const CDungeonScenario& was = *saved.GetPlayerDungeon(1)->GetScenario();
    const CDungeonScenario& is = *world.GetPlayerDungeon(1)->GetScenario();
    ASSERT_NE(was.GetMainQuest(), nullptr);
    ASSERT_NE(is.GetMainQuest(), nullptr);
    EXPECT_STREQ(is.GetMainQuest()->GetTitle(), "quest_crypt.title");
    EXPECT_EQ(is.GetMainQuest()->GetObjectives().Count(), 3) << "the objective and a line per player";
    EXPECT_EQ(is.GetNextQuestId(), was.GetNextQuestId());
    const CActorCentralZone& central = *world.GetCentralZone();
    EXPECT_EQ(central.GetFowPoints().Count(), 2);
    EXPECT_EQ(central.GetNextFowPointId(), saved.GetCentralZone()->GetNextFowPointId());
    EXPECT_EQ(central.GetGatewayRooms().Count(), saved.GetCentralZone()->GetGatewayRooms().Count());
    EXPECT_EQ(SerialTest::WriteBytes(world), savedBytes) << "the read game saves the same bytes";
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});

    // A script's quit request reaches each peer's own game actor.
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CLuaManager::CScopedCurrent scripts(&mesh[i].m_kLua);
        EXPECT_FALSE(mesh[i].m_kActor.IsQuitRequested());
        Value(mesh[i], "select('#', dkQuitGame())");
        EXPECT_TRUE(mesh[i].m_kActor.IsQuitRequested()) << i;
    }
}

// The host saves while the first dungeon's greeting waits for its voice and the second's thread
// waits for it; a new game actor with a user folder of its own reads
// the slot through the program's load (on the in-process session: the program's load hosts on
// the game's fixed port, which another program may hold) and its greetings' coroutines resume
// and end at the same steps as on the peer that never saved, with the same sums at every step.
TEST_F(ScenarioPeersTest, AGameSavedWhileTheGreetingsWaitResumesThemAtTheUnsavedPeersSteps)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheCryptDialog(mesh));
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    client.m_kDriver.AddPendingCommand(new CNetCommandSkipDialog({2}));

    // Between two frames in which both peers have waited 20 steps in the first greeting, the
    // host not behind.
    const auto waiting = [](const SStory& story, size_t steps)
    {
        return story.welcomeStarted[0] >= 0 && story.welcomeDone[0] < 0 &&
               steps >= size_t(story.welcomeStarted[0]) + 20;
    };
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            return waiting(m_stories[0], host.m_kStepSums.size()) &&
                   waiting(m_stories[1], client.m_kStepSums.size()) &&
                   client.m_kStepSums.size() <= host.m_kStepSums.size();
        },
        1000));
    const size_t saved = host.m_kStepSums.size();
    PutOwnFunctionsBack(host.m_kLua.GetState());
    ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
    PutStandIns(host.m_kLua.GetState());
    ASSERT_NO_FATAL_FAILURE(ReseedAfterTheSave(mesh, saved));
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() >= saved + kStepsAfterSave; }, 4000));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    const std::array<size_t, 2> unsaved = m_welcomeAfterSave[1];
    EXPECT_EQ(unsaved[0], size_t(m_stories[1].welcomeStarted[0]) + 56 - saved) << "the rest of its 56 steps";
    EXPECT_EQ(unsaved[1], unsaved[0] + 56) << "the second greeting follows the first";
    EXPECT_EQ(m_welcomeAfterSave[0], unsaved);

    // The new game actor enters play reseeded as the others were at the save's step.
    CGameMesh loading(m_manager, 1, ESession::Loopback);
    CGamePeer& actor = loading.Host();
    actor.m_kHost.m_bOnGameLevel = true;
    actor.m_kHost.m_bGiveWalkers = false;
    actor.m_kHost.m_fnVoiceLength = [sound = m_sounds[1].get()](const char* key)
    { return sound->GetVoiceLengthMs(key); };
    ASSERT_TRUE(actor.LoadGame(m_saves));
    ASSERT_TRUE(loading.RunUntil([&] { return !m_saves.IsLoading(); }, 600));
    ASSERT_NE(actor.m_kActor.GetSession(), nullptr);
    ASSERT_EQ(actor.m_kActor.GetSession()->GetPlayerCount(), 2);
    EXPECT_EQ(Value(actor, "tostring(WelcomeStarted[1])"), "true");
    EXPECT_EQ(Value(actor, "tostring(WelcomeStarted[2])"), "nil") << "the second waits for the first";
    EXPECT_EQ(Value(actor, "tostring(WelcomeDone[1])"), "nil");
    size_t firstPlayStep = 0;
    std::array<size_t, 2> resumed{0, 0};
    actor.m_fnOnStep = [&, playing = false](CActorSession&) mutable
    {
        if (!playing && actor.In<CStateGamePlay>())
        {
            actor.m_kHost.GetRandom().Seed(kSeed);
            firstPlayStep = actor.m_kStepSums.size() + 1;
        }
        else if (playing)
            NoteWelcomesDone(actor, resumed, actor.m_kStepSums.size() + 1 - firstPlayStep);
        playing = playing || actor.In<CStateGamePlay>();
    };
    ASSERT_TRUE(loading.RunUntil([&] { return firstPlayStep > 0; }, 600));
    ASSERT_TRUE(loading.RunUntil([&] { return actor.m_kStepSums.size() >= firstPlayStep + kStepsAfterSave; },
                                 4000, 50.0f));
    EXPECT_EQ(resumed, unsaved) << "the read coroutines resume at the unsaved peer's steps";
    for (size_t k = 0; k < kStepsAfterSave; ++k)
        ASSERT_EQ(actor.m_kStepSums[firstPlayStep + k], client.m_kStepSums[saved + k])
            << "step " << k + 1 << " after the save";
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace
