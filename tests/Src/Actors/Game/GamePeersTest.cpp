// Two peers play the sample scenario through their game actors and lockstep drivers: the host
// queues the start, both load, wait for each other and play, every step with the same sums on
// both, until the host's quit command ends the game on both in the same turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "Src/Actors/Dungeon/PushRecordArray.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Gui/States/StateGuiMenuLoad.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Net/NetCommands.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
class GamePeersTest : public GameTest::CSampleGameFixture
{
protected:
    // A Lua expression evaluated on a peer's script host.
    static std::string ScriptValue(CGamePeer& peer, const std::string& expression)
    {
        return LuaTest::Eval(peer.m_kLua.GetState(), expression);
    }
    // The host quits the game on every peer; true once all are back in the menus.
    static bool Quit(CGameMesh& mesh)
    {
        mesh.Host().m_kDriver.AddPendingCommand(new CNetCommandQuitGame());
        return mesh.RunUntil([&] { return mesh.AllIn<CStateGameMenus>(); }, 400);
    }
};

class GamePeersOnSessionTest : public GamePeersTest, public ::testing::WithParamInterface<ESession>
{
};

// A game alone: its own ready is the only one, and play starts once the loading screen lets go.
TEST_F(GamePeersTest, APeerAlonePlaysOnItsOwnReady)
{
    CGameMesh mesh(m_manager, 1, ESession::Loopback);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& peer = mesh.Host();
    StartScenario(mesh, m_manager, "SmallDungeon.scenario");
    ASSERT_TRUE(mesh.RunUntil([&] { return peer.In<CStateGamePlay>(); }, 400));
    EXPECT_EQ(Lines("Entering CStateGamePlay"), 1u);
    EXPECT_EQ(peer.m_kActor.GetSession()->GetLocalDungeonIndex(), 1);
    const size_t playFrom = peer.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return peer.m_kStepSums.size() >= playFrom + 30; }, 400));
    EXPECT_NE(peer.m_kStepSums.back(), NetSyncCrcs());
    peer.m_kActor.RequestQuit();
    ASSERT_TRUE(mesh.RunUntil([&] { return peer.In<CStateGameMenus>(); }, 100));
    EXPECT_EQ(Lines("StateGamePlay Exited"), 1u);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

TEST_P(GamePeersOnSessionTest, TwoPeersPlayTheSampleScenarioWithEqualSumsAtEveryStep)
{
    CGameMesh mesh(m_manager, 2, GetParam());
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    StartScenario(mesh, m_manager, "SmallDungeon.scenario");

    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGameLoad>(); }, 200));
    EXPECT_EQ(Lines("**** Current Scenario is SmallDungeon.scenario ****"), 2u);
    EXPECT_EQ(Lines("**** User is Host"), 1u);
    EXPECT_EQ(Lines("**** User is Client"), 1u);
    EXPECT_EQ(Lines("Entering CStateGameLoad"), 2u);

    // Play starts on each peer only after both said they were ready, at the same step; the
    // handshake is then over and the next load starts with no peer ready.
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, 400));
    EXPECT_EQ(Lines("Entering CStateGamePlay"), 2u);
    ASSERT_EQ(host.m_kPlayEnteredAtStep.size(), 1u);
    EXPECT_EQ(host.m_kPlayEnteredAtStep, client.m_kPlayEnteredAtStep);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        EXPECT_FALSE(mesh[i].m_kDriver.AreAllPlayersReady()) << i;
        for (const NetPlayer& player : mesh[i].m_kDriver.GetPlayers())
            EXPECT_EQ(player.m_uReady, 0) << i;
    }
    ASSERT_NE(host.m_kActor.GetSession(), nullptr);
    EXPECT_EQ(host.m_kActor.GetSession()->GetLocalDungeonIndex(), 1);
    EXPECT_EQ(client.m_kActor.GetSession()->GetLocalDungeonIndex(), 2);
    // The scenario's own script ran on each peer's script host: both dungeons started there.
    for (size_t i = 0; i < mesh.Size(); ++i)
        EXPECT_EQ(ScriptValue(mesh[i], "table.concat(StartedDungeons, ',')"), "1,2") << i;

    // Both worlds run 600 steps; the client follows the host's turns.
    const size_t playFrom = host.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() >= playFrom + 600; }, 4000));
    // The start scripts ran under their dungeons' roots: each player dungeon's went on after its
    // first step, and the central zone started the scenario.
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        EXPECT_EQ(ScriptValue(mesh[i], "table.concat(ResumedDungeons, ',')"), "1,2") << i;
        EXPECT_EQ(ScriptValue(mesh[i], "tostring(ScenarioStarted)"), "true") << i;
    }
    auto quit = new CNetCommandQuitGame();
    host.m_kDriver.AddPendingCommand(quit);
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGameMenus>(); }, 400));
    EXPECT_EQ(Lines("Exiting StateGamePlay"), 2u);
    EXPECT_EQ(Lines("StateGamePlay Exited"), 2u);
    for (size_t i = 0; i < mesh.Size(); ++i)
        for (const float factor : mesh[i].m_afSpeed)
            EXPECT_FLOAT_EQ(factor, 1.0f);

    // The units of both dungeons (the walkers, and the workers, warriors and lords of the
    // scenario's script) added their sums step after step, the same on both peers, and their AI
    // ran on each peer's script host (a warrior's own before its squad gave it a role).
    const size_t steps = mesh.StepsBothRan();
    ASSERT_GT(steps, playFrom + 600);
    size_t counted = 0;
    for (size_t step = 0; step < steps; ++step)
    {
        ASSERT_EQ(host.m_kStepSums[step], client.m_kStepSums[step]) << "step " << step + 1;
        if (host.m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_CHARACTER_DATA] != 0)
            ++counted;
    }
    EXPECT_GT(counted, 600u);
    for (size_t i = 0; i < mesh.Size(); ++i)
        EXPECT_EQ(ScriptValue(mesh[i], "tostring(CountEntries(AISteps))"),
                  std::to_string(2 * CGamePeer::kWalkersPerDungeon + StartUnits(mesh[i], 1) +
                                 StartUnits(mesh[i], 2)))
            << i;
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

// The scenario's script file is missing: each peer logs one line naming the script and the file
// it looked for, and the game goes on without it into play.
TEST_F(GamePeersTest, AMissingScenarioScriptIsOneLineAndTheGameGoesOn)
{
    std::filesystem::remove(m_folder.DataPath("lua/scenarios/smalldungeon.luac"));
    CGameMesh mesh(m_manager, 2, ESession::Loopback);
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario", 400));
    size_t lines = 0;
    for (const std::string& line : m_log.Lines())
    {
        if (line.find("lua/scenarios/smalldungeon") == std::string::npos)
            continue;
        ++lines;
        EXPECT_NE(line.find("error Loading file 'lua/scenarios/smalldungeon.lua'"), std::string::npos)
            << line;
        EXPECT_NE(line.find(m_folder.DataPath("lua/scenarios/smalldungeon.luac")), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(ScriptValue(mesh.Host(), "StartedDungeons"), "nil");
}

// The scripts draw from the synchronised generator: a script drawing math.random inside the
// steps of both peers' worlds draws the same numbers on both, and the worlds, which draw from
// the same generator, keep equal sums.
TEST_F(GamePeersTest, AScriptsRandomDrawsAreTheSameOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_TRUE(mesh.Connect());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_fnOnStep = [&peer](CActorSession&)
        {
            if (peer.In<CStateGamePlay>() && peer.m_kDriver.GetStepCount() % 7 == 0)
                ASSERT_EQ(luaL_dostring(peer.m_kLua.GetState(),
                                        "Drawn = (Drawn or '') .. math.random(1000) .. ','"),
                          0);
        };
    }
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario", 400));
    const size_t playFrom = mesh.Host().m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh[1].m_kStepSums.size() >= playFrom + 210; }, 3000));
    const std::string hostDrawn = ScriptValue(mesh.Host(), "Drawn");
    const std::string clientDrawn = ScriptValue(mesh[1], "Drawn");
    const size_t common = std::min(hostDrawn.size(), clientDrawn.size());
    EXPECT_GE(std::count(hostDrawn.begin(), hostDrawn.begin() + std::ptrdiff_t(common), ','), 25);
    EXPECT_EQ(hostDrawn.substr(0, common), clientDrawn.substr(0, common));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

// The host reaches the start, loads and says it is ready before the joining peer's program has
// run a frame since: the ready waits for the joining peer, which enters its load only after it,
// and both play from the same step.
TEST_F(GamePeersTest, AReadyThatComesBeforeAPeerEntersItsLoadIsKept)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    StartScenario(mesh, m_manager, "SmallDungeon.scenario");
    for (int frame = 0; frame < 300 && !host.m_kActor.IsWaiting(); ++frame)
        mesh.FrameHolding(1);
    const auto* load = dynamic_cast<const CStateGameLoad*>(host.m_kActor.GetCurrentState());
    ASSERT_NE(load, nullptr);
    for (int frame = 0; frame < 20; ++frame)
        mesh.FrameHolding(1);
    ASSERT_TRUE(load->IsReadySent());
    ASSERT_FALSE(mesh[1].In<CStateGameLoad>());

    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, 600));
    EXPECT_EQ(host.m_kPlayEnteredAtStep, mesh[1].m_kPlayEnteredAtStep);
    const size_t playFrom = mesh[1].m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh[1].m_kStepSums.size() >= playFrom + 100; }, 2000));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
}

// Twenty starts in a row, one peer's load made slower each time (the host's, then the joining
// peer's, in turn): every start enters play on both peers at the same step.
TEST_F(GamePeersTest, TwentyStartsInARowEnterPlayAtTheSameStepOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_TRUE(mesh.Connect());
    int slowFrames[2] = {};
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        int* frames = &slowFrames[i];
        mesh[i].m_kActor.SetLoadingWork([frames] { return *frames > 0 ? (*frames)-- : 0; });
    }
    for (int start = 0; start < 20; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        slowFrames[start % 2] = 5 + 3 * start;
        ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario", 800));
        ASSERT_EQ(mesh.Host().m_kPlayEnteredAtStep.size(), size_t(start + 1));
        EXPECT_EQ(mesh.Host().m_kPlayEnteredAtStep, mesh[1].m_kPlayEnteredAtStep);
        ASSERT_TRUE(Quit(mesh));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_EQ(Lines("Entering CStateGamePlay"), 40u);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

// The host skips the wait while the joining peer still loads: the host plays at once, the
// joining peer as soon as its own load is done, and both from the same step, with equal sums.
TEST_F(GamePeersTest, AHostsSkipLetsBothPeersEnterPlayAtTheSameStep)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    int slowFrames = 1000000;
    client.m_kActor.SetLoadingWork([&slowFrames] { return slowFrames; });
    StartScenario(mesh, m_manager, "SmallDungeon.scenario");
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            const auto* load = dynamic_cast<const CStateGameLoad*>(host.m_kActor.GetCurrentState());
            return load && load->IsReadySent() && client.In<CStateGameLoad>();
        },
        400));
    // Without the skip the host waits for the joining peer.
    ASSERT_FALSE(mesh.RunUntil([&] { return host.In<CStateGamePlay>(); }, 30));
    host.m_kDriver.SendReady(-1.0f);
    ASSERT_TRUE(mesh.RunUntil([&] { return host.In<CStateGamePlay>(); }, 100));
    EXPECT_TRUE(client.In<CStateGameLoad>());
    EXPECT_TRUE(client.m_kActor.IsLoadingWaitSkipped());
    for (int frame = 0; frame < 100; ++frame)
        mesh.Frame(20.0f);
    EXPECT_TRUE(client.In<CStateGameLoad>());
    slowFrames = 0;
    ASSERT_TRUE(mesh.RunUntil([&] { return client.In<CStateGamePlay>(); }, 400));
    EXPECT_EQ(Lines("Recieve skip message!"), 2u);
    ASSERT_EQ(host.m_kPlayEnteredAtStep.size(), 1u);
    EXPECT_EQ(host.m_kPlayEnteredAtStep, client.m_kPlayEnteredAtStep);
    // The joining peer catches up with the host's turns.
    ASSERT_TRUE(
        mesh.RunUntil([&] { return client.m_kStepSums.size() + 6 >= host.m_kStepSums.size(); }, 2000));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_FALSE(client.m_kActor.IsLoadingWaitSkipped());
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

// A full cut scene that the worlds start at one step runs in the lockstep steps of every peer
// while the world's rules stand still; stopped by the worlds at one step (as its script stops
// it), every peer leaves it at the same step and goes on from there, with equal sums. The
// world's speed factor is never touched.
TEST_F(GamePeersTest, AStoppedCutSceneLetsEveryPeerGoOnFromTheSameStep)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario", 400));
    const int cutSceneStep = host.m_kDriver.GetStepCount() + 30;
    // Before the crypt's own script stops the scene, 30 steps in.
    const int stopStep = cutSceneStep + 20;
    std::vector<std::vector<int>> entered(mesh.Size());
    std::vector<std::vector<int>> left(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_fnOnStep =
            [&peer, &entered, &left, i, cutSceneStep, stopStep, was = false](CActorSession& world) mutable
        {
            const int step = peer.m_kDriver.GetStepCount();
            if (step == cutSceneStep)
                world.RequestMegaCutScene("Crypt.dungeon", "CryptScene");
            if (step == stopStep)
                world.StopMegaCutScene();
            const bool playing = world.GetActiveCutSceneZone() != nullptr;
            if (playing != was)
                (playing ? entered : left)[i].push_back(step);
            was = playing;
        };
    }
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kDriver.GetStepCount() >= stopStep + 60; }, 3000));
    // Requested after the world's step, it starts at the end of the next one.
    EXPECT_EQ(entered[0], std::vector<int>{cutSceneStep + 1});
    EXPECT_EQ(left[0], std::vector<int>{stopStep + 1}) << "left in the step after the stop";
    EXPECT_EQ(entered[1], entered[0]);
    EXPECT_EQ(left[1], left[0]);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        EXPECT_EQ(mesh[i].m_afSpeed[CGame::SPEED_CUT_SCENE], 1.0f) << i;
        EXPECT_EQ(mesh[i].m_kActor.GetSession()->GetActiveCutSceneZone(), nullptr) << i;
    }
    EXPECT_EQ(Lines("Stopping Mega CutScene"), 2u);
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_FALSE(m_asserts.Contains("Can't stop a cut scene that doesn't exist"));
}

// Four peers over UDP on 127.0.0.1 play the four-player sample scenario: four player dungeons,
// each started by the scenario's script on every peer, and equal sums at every step of 600.
TEST_F(GamePeersTest, FourPeersPlayTheFourPlayerScenarioWithEqualSumsAtEveryStep)
{
    CGameMesh mesh(m_manager, 4, ESession::ZorNet);
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "FourDungeons.scenario"));
    // Each peer plays one of the four dungeons.
    std::set<int> localDungeons;
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const CActorSession& world = *mesh[i].m_kActor.GetSession();
        EXPECT_EQ(world.GetPlayerCount(), 4);
        localDungeons.insert(world.GetLocalDungeonIndex());
        for (int8_t dungeon = 1; dungeon <= 4; ++dungeon)
            EXPECT_NE(world.GetPlayerDungeon(dungeon), nullptr) << int(dungeon);
        EXPECT_EQ(ScriptValue(mesh[i], "table.concat(StartedDungeons, ',')"), "1,2,3,4");
        EXPECT_EQ(mesh[i].m_kPlayEnteredAtStep, mesh.Host().m_kPlayEnteredAtStep);
    }
    EXPECT_EQ(localDungeons, (std::set<int>{1, 2, 3, 4}));
    const size_t playFrom = mesh.Host().m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            for (size_t i = 0; i < mesh.Size(); ++i)
                if (mesh[i].m_kStepSums.size() < playFrom + 600)
                    return false;
            return true;
        },
        4000));
    for (size_t i = 1; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh, i));
    }
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_FALSE(m_log.Contains("attempt to call a nil value"));
}

// Two peers over UDP on 127.0.0.1, each on its own script host, play the sample scenario with a
// crowd of units on one cell of each player dungeon, given at its start: the dungeons push them
// apart step after step, alike on both, with equal sums at every step of 200.
TEST_F(GamePeersTest, TwoPeersPushACrowdApartAlikeWithEqualSumsAtEveryStep)
{
    constexpr int kCrowd = 5;
    constexpr int32_t kCell = 64;
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    std::vector<int> pushedPairs(mesh.Size(), 0);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_kHost.m_fnOnDungeonStarted = [](CActorSession& world, CActorDungeon& dungeon)
        {
            if (!dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                return;
            for (int unit = 0; unit < kCrowd; ++unit)
                ASSERT_NE(world.SpawnCharacter(dungeon.GetIndex(), kCell, "Imp.character", dungeon.GetIndex(),
                                               0, 0),
                          nullptr);
        };
        // The pairs the last dungeon of the step separated.
        peer.m_fnOnStep = [&pushedPairs, i](CActorSession& world)
        {
            const CPushRecordArray& records = world.GetPushRecords();
            pushedPairs[i] += records.Count() - records.FillerCount();
        };
    }
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario", 400));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        int units = 0;
        for (int32_t kind = 0; kind < CActorDungeon::kKindCount; ++kind)
            units += mesh[i].m_kActor.GetSession()->GetDungeon(2)->GetKindIds(kind).Count();
        // The crowd, beside the units the scenario's script gives the dungeon.
        EXPECT_EQ(units, kCrowd + StartUnits(mesh[i], 2)) << i;
    }
    const size_t playFrom = host.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() >= playFrom + 200; }, 2000));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    EXPECT_GT(pushedPairs[0], 0);
    const size_t steps = mesh.StepsBothRan();
    EXPECT_GE(steps, playFrom + 200);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_TRUE(m_asserts.Messages().empty()) << m_asserts.Messages().front();
}

INSTANTIATE_TEST_SUITE_P(Sessions, GamePeersOnSessionTest,
                         ::testing::Values(ESession::Loopback, ESession::ZorNet),
                         [](const ::testing::TestParamInfo<ESession>& info)
                         { return info.param == ESession::Loopback ? "Loopback" : "ZorNet"; });
} // namespace
