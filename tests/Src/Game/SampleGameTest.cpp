// The sample game as the program plays it: the application object started headless on the
// built sample data with its own script host, hosting a session on 127.0.0.1 that a second
// peer joins, and the skirmish started as the host's lobby starts it. A minute of play runs the
// scenario's own script on both, with no script missing and no call of a missing function.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/Game.h"
#include "Src/Game/HeadlessProgramFolder.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetSessionZorNet.h"
#include "Src/Net/NetZorNetMesh.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

namespace
{
using namespace Gnar;

// Steps of one minute of play.
constexpr size_t kMinuteOfSteps = 60 * 1000 / 50;

TEST(SampleGameTest, AMinuteOfTheSampleScenarioRunsItsOwnScriptWithNothingMissing)
{
    GameTest::CHeadlessProgramFolder folder;
    if (!folder.IsOwnConfiguration())
        GTEST_SKIP() << "the configuration of this process was made elsewhere: " << folder.UserFolder();
    TestSupport::CDataFolderGuard data(VORLUND_BINARY_DIR "/data");
    Common::CLogCapture log;

    // The program's start-up, on a driven clock, and its network session on a free port of
    // 127.0.0.1 driven by the same clock.
    auto now = std::make_shared<uint32_t>(1000);
    CGame& game = CGame::GetInstance();
    game.SetClock([now] { return uint64_t(*now); });
    auto lua = std::make_unique<CLuaManager>();
    ASSERT_TRUE(game.Init(320, 200, nullptr, false, false, lua.get()));
    auto* session = dynamic_cast<CNetSessionZorNet*>(game.GetCommandManager()->GetSession());
    ASSERT_NE(session, nullptr);
    session->GetFacade().GetNode().SetThreaded(false);
    session->GetFacade().GetNode().SetClock([now] { return *now; });
    session->GetFacade().GetNode().SetLocalAddresses({"127.0.0.1"});
    ASSERT_TRUE(session->Host(0));
    DataSheetManager* sheets = DataSheetManager::GetActive();
    ASSERT_NE(sheets, nullptr);
    {
        GameTest::CGamePeer peer(*sheets, NetTest::MakeZorNetSession("Joining", now));
        peer.m_kHost.m_bGiveWalkers = false;
        auto* joining = dynamic_cast<CNetSessionZorNet*>(peer.m_pSession);
        ASSERT_TRUE(joining->Join(0, "127.0.0.1", session->GetLocalPort()));
        // Frames a little longer than a step: each runs one step.
        auto frame = [&]
        {
            *now += 51;
            game.Frame();
            peer.Frame(51.0f);
        };
        auto runUntil = [&](const std::function<bool()>& done, int frames)
        {
            for (int i = 0; i < frames && !done(); ++i)
                frame();
            return done();
        };
        ASSERT_TRUE(runUntil(
            [&] {
                return peer.m_kDriver.GetPlayers().size() == 2 &&
                       game.GetCommandManager()->GetPlayers().size() == 2;
            },
            600));

        // The host's lobby sets the player count and starts the scenario for every peer.
        CActorGame& host = *game.GetGameActor();
        host.SetPlayerCount(2);
        const auto* scenario = GetSheet<CDataSheet_Scenario>(sheets, "SmallDungeon.scenario");
        ASSERT_NE(scenario, nullptr);
        host.QueueStartScenarioCommand(scenario, 1, 0);
        ASSERT_TRUE(runUntil(
            [&]
            { return dynamic_cast<CStateGamePlay*>(host.GetCurrentState()) && peer.In<CStateGamePlay>(); },
            800));
        const size_t playFrom = peer.m_kStepSums.size();
        ASSERT_TRUE(runUntil([&] { return peer.m_kStepSums.size() >= playFrom + kMinuteOfSteps; }, 4000));
        EXPECT_NE(dynamic_cast<CStateGamePlay*>(host.GetCurrentState()), nullptr);

        // Both dungeons started through the scenario's script, on both peers.
        EXPECT_EQ(LuaTest::Eval(lua->GetState(), "table.concat(StartedDungeons, ',')"), "1,2");
        EXPECT_EQ(LuaTest::Eval(peer.m_kLua.GetState(), "table.concat(StartedDungeons, ',')"), "1,2");
        EXPECT_EQ(LuaTest::Eval(lua->GetState(), "tostring(ScenarioStyles.dark)"), "true");
    }
    for (const char* missing : {"cannot open", "attempt to call a nil value", "error Loading file"})
        EXPECT_FALSE(log.Contains(missing)) << missing;
    EXPECT_FALSE(log.Contains("Net Sync Failure"));
    game.Shutdown();
    lua.reset();
}
} // namespace
