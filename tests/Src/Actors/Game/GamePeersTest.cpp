// Two peers play the sample scenario through their game actors and lockstep drivers: the host
// queues the start, both load, wait for each other and play, every step with the same sums on
// both, until the host's quit command ends the game on both in the same turn.
#include <gtest/gtest.h>

#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Gui/States/StateGuiMenuLoad.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Net/NetCommands.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
class GamePeersTest : public ::testing::Test
{
protected:
    GamePeersTest()
    {
        SheetTest::WriteSampleDatabases(m_folder);
        m_manager.Init(&m_language);
    }

    // How many lines of the log hold the text.
    size_t Lines(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : m_log.Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
    Common::CLogCapture m_log;
    Common::CAssertCapture m_asserts;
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

    // Play starts on each peer only after both said they were ready.
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, 400));
    EXPECT_EQ(Lines("Entering CStateGamePlay"), 2u);
    EXPECT_TRUE(host.m_kDriver.AreAllPlayersReady());
    EXPECT_TRUE(client.m_kDriver.AreAllPlayersReady());
    ASSERT_NE(host.m_kActor.GetSession(), nullptr);
    EXPECT_EQ(host.m_kActor.GetSession()->GetLocalDungeonIndex(), 1);
    EXPECT_EQ(client.m_kActor.GetSession()->GetLocalDungeonIndex(), 2);

    // Both worlds run a few seconds; the client follows the host's turns.
    const size_t playFrom = host.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() >= playFrom + 60; }, 2000));
    auto quit = new CNetCommandQuitGame();
    host.m_kDriver.AddPendingCommand(quit);
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGameMenus>(); }, 400));
    EXPECT_EQ(Lines("Exiting StateGamePlay"), 2u);
    EXPECT_EQ(Lines("StateGamePlay Exited"), 2u);
    for (size_t i = 0; i < mesh.Size(); ++i)
        for (const float factor : mesh[i].m_afSpeed)
            EXPECT_FLOAT_EQ(factor, 1.0f);

    // The walkers moved the sums step after step, the same on both peers.
    const size_t steps = std::min(host.m_kStepSums.size(), client.m_kStepSums.size());
    ASSERT_GT(steps, playFrom + 60);
    size_t moved = 0;
    for (size_t step = 0; step < steps; ++step)
    {
        ASSERT_EQ(host.m_kStepSums[step], client.m_kStepSums[step]) << "step " << step + 1;
        const int32_t position = host.m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION];
        if (step > 0 &&
            position != host.m_kStepSums[step - 1].m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION])
            ++moved;
    }
    EXPECT_GT(moved, 50u);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

INSTANTIATE_TEST_SUITE_P(Sessions, GamePeersOnSessionTest,
                         ::testing::Values(ESession::Loopback, ESession::ZorNet),
                         [](const ::testing::TestParamInfo<ESession>& info)
                         { return info.param == ESession::Loopback ? "Loopback" : "ZorNet"; });
} // namespace
