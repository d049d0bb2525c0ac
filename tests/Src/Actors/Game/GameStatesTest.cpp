// The game states on one peer: a scenario start, loading and the ready handshake, play, and the
// quit that ends it; an unknown scenario and quits outside play.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/Crc32.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Game/GameActorFixture.h"
#include "Src/Actors/Game/States/StateGameLoad.h"
#include "Src/Actors/Game/States/StateGameMenus.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/States/StateGuiMenuLoad.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Gui/States/StateGuiScenarioEnd.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/Decal.h"
#include "Src/Net/NetCommands.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/SessionTestHost.h"

using namespace Gnar;
using namespace GameActorTest;

namespace
{
constexpr int32_t kStatesHost = 1;
constexpr int32_t kPeer = 2;

class GameStatesTest : public CGameActorTest
{
protected:
    void SetUp() override
    {
        CGameActorTest::SetUp();
        m_host.m_pSheets = &m_manager;
        m_actor.SetSessionHost(&m_host);
        m_net.SetPlayerTable(&m_actor);
        m_pSession->m_iLocalId = kStatesHost;
        for (float& factor : CGame::GetInstance().m_afSpeedFactors)
            factor = 1.0f;
    }
    // The game's world goes while the host it stands on is still there.
    void TearDown() override
    {
        m_actor.Shutdown();
        CGameActorTest::TearDown();
    }

    void Join(int32_t member, bool isHost)
    {
        NetSessionMessage message;
        message.m_eType = NetSessionMessage::EType::MemberCreated;
        message.m_iMemberId = member;
        message.m_bIsHost = isHost;
        m_pSession->m_inbox.push_back(message);
        m_net.Update(0.0f);
    }

    void ReadyFrom(int32_t member)
    {
        NetSessionMessage message;
        message.m_iMemberId = member;
        message.m_kData = CNetManager::MakeReadyPacket(1.0f);
        m_pSession->m_inbox.push_back(message);
        m_net.Update(0.0f);
    }

    bool Start(const char* scenario)
    {
        CNetCommandStartScenarioData data;
        data.m_uScenarioId = Common::Crc32String(scenario, 0xFFFFFFFFu);
        data.m_uSeed = 77;
        data.m_iDifficulty = 1;
        CNetCommandStartScenario command(data);
        command.SetOwner(&m_net);
        return command.Execute();
    }

    // One frame of the game actor, its step and the GUI actor.
    void Frame()
    {
        const float frameMs = 16.0f;
        m_actor.Update(&frameMs);
        m_actor.Step(50.0f);
        m_gui.Update(&frameMs);
    }

    template <typename T> bool GameIn() const
    {
        return dynamic_cast<T*>(m_actor.GetCurrentState()) != nullptr;
    }
    template <typename T> bool GuiIn() const { return dynamic_cast<T*>(m_gui.GetCurrentState()) != nullptr; }

    SessionTest::CTestHost m_host;
};

TEST_F(GameStatesTest, AScenarioStartGivesTheSaveHeaderItsScenarioKey)
{
    Join(kStatesHost, true);
    Gnar::CSaveManager saves;
    saves.GetHeader().m_uScenarioKey = 1;
    m_actor.ChangeState(new CStateGameMenus());
    ASSERT_TRUE(Start("SmallDungeon.scenario"));
    EXPECT_EQ(saves.GetHeader().m_uScenarioKey, Common::Crc32String("SmallDungeon.scenario", 0xFFFFFFFFu));
    EXPECT_FALSE(Start("Nowhere.scenario"));
    EXPECT_EQ(saves.GetHeader().m_uScenarioKey, Common::Crc32String("SmallDungeon.scenario", 0xFFFFFFFFu))
        << "an unknown scenario leaves the key";
}

TEST_F(GameStatesTest, AScenarioStartLoadsWaitsForEveryPeerThenPlaysUntilAQuit)
{
    Join(kStatesHost, true);
    Join(kPeer, false);
    m_actor.ChangeState(new CStateGameMenus());
    ASSERT_TRUE(Start("SmallDungeon.scenario"));
    EXPECT_TRUE(m_log.Contains("**** Current Scenario is SmallDungeon.scenario ****"));
    EXPECT_TRUE(m_log.Contains("**** User is Host"));
    EXPECT_TRUE(m_log.Contains("Entering CStateGameLoad"));
    ASSERT_TRUE(GameIn<CStateGameLoad>());
    EXPECT_TRUE(GuiIn<CStateGuiMenuLoad>());
    EXPECT_TRUE(m_actor.IsWaiting());
    EXPECT_NE(m_actor.GetSession(), nullptr);
    EXPECT_NE(m_actor.GetLevel(), nullptr);
    EXPECT_FLOAT_EQ(CGame::GetInstance().m_afSpeedFactors[CGame::SPEED_LOADING], 0.0f);

    // The world starts, then this peer says it is ready; the other peer has not.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    const auto* load = dynamic_cast<CStateGameLoad*>(m_actor.GetCurrentState());
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->IsWorldStarted());
    EXPECT_TRUE(load->IsReadySent());
    EXPECT_EQ(m_pSession->OfType(CNetManager::PacketReady).size(), 1u);
    EXPECT_TRUE(m_actor.IsWaiting());
    EXPECT_FALSE(m_log.Contains("Entering CStateGamePlay"));

    ReadyFrom(kStatesHost); // the host's own copy
    Frame();
    EXPECT_FALSE(m_log.Contains("Entering CStateGamePlay"));
    ReadyFrom(kPeer);
    Frame();
    Frame();
    EXPECT_TRUE(m_log.Contains("Entering CStateGamePlay"));
    ASSERT_TRUE(GameIn<CStateGamePlay>());
    EXPECT_TRUE(GuiIn<CStateGuiPlay>());
    EXPECT_FLOAT_EQ(CGame::GetInstance().m_afSpeedFactors[CGame::SPEED_LOADING], 1.0f);

    // A quit shows the scenario-end screen, which returns to the menu and so ends play.
    CGame::GetInstance().m_afSpeedFactors[CGame::SPEED_PAUSE] = 0.5f;
    m_notices.clear();
    m_actor.RequestQuit();
    Frame();
    Frame();
    EXPECT_TRUE(m_log.Contains("Exiting StateGamePlay"));
    EXPECT_TRUE(m_log.Contains("StateGamePlay Exited"));
    EXPECT_TRUE(GameIn<CStateGameMenus>());
    EXPECT_EQ(m_actor.GetSession(), nullptr);
    EXPECT_EQ(m_actor.GetLevel(), nullptr);
    for (const float factor : CGame::GetInstance().m_afSpeedFactors)
        EXPECT_FLOAT_EQ(factor, 1.0f);
    EXPECT_EQ(m_notices, (std::vector<HeardNotice>{{NoticeGameplayLock, 0, 0}}));
}

// The play screen enters the construction screen as the player starts building and leaves it
// after: the local player's restriction decal shows only in between.
TEST_F(GameStatesTest, TheRestrictionDecalShowsOnlyWhileThePlayerIsInConstruction)
{
    // The world's level registers the sample room prefabs: the kitchen's footprint is the decal.
    DungeonTest::CopySampleLevels(m_folder);
    Join(kStatesHost, true);
    m_actor.ChangeState(new CStateGameMenus());
    ASSERT_TRUE(Start("SmallDungeon.scenario"));
    m_host.m_pLevel = m_actor.GetLevel();
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    ReadyFrom(kStatesHost);
    Frame();
    Frame();
    ASSERT_TRUE(GameIn<CStateGamePlay>());
    auto* play = dynamic_cast<CStateGuiPlay*>(m_gui.GetCurrentState());
    ASSERT_NE(play, nullptr);
    CActorSession& world = *m_actor.GetSession();
    const auto* local =
        dynamic_cast<const CActorPlayerDungeon*>(world.GetDungeon(world.GetLocalDungeonIndex()));
    ASSERT_NE(local, nullptr);
    CDungeonScenario& scenario = *local->GetScenario();
    scenario.SetBuildRestriction(4, 330, 0); // the kitchen
    ASSERT_NE(scenario.GetRestrictionDecal(), nullptr);
    const ZorRenderer::Link& decal = *scenario.GetRestrictionDecal()->GetLink();
    EXPECT_TRUE(decal.IsHidden()) << "made outside construction";
    struct SStep
    {
        int32_t state;
        bool hidden;
    };
    // Construction is 4; management 6 and squads 7 are other gameplay states.
    const SStep kSteps[] = {{6, true}, {4, false}, {4, false}, {7, true}, {4, false}, {0, true}};
    for (const SStep& step : kSteps)
    {
        play->SetGameplayState(step.state);
        EXPECT_EQ(play->GetGameplayState(), step.state);
        EXPECT_EQ(decal.IsHidden(), step.hidden) << "in state " << step.state;
    }
    // A screen without a world does nothing.
    CStateGuiPlay alone;
    alone.SetGameplayState(4);
    alone.SetGameplayState(0);
    EXPECT_TRUE(decal.IsHidden());
}

// The load waits for the work the loading threads still hold before it starts the world, and
// shows how much there is; a ready that came before the load began is kept.
TEST_F(GameStatesTest, TheLoadCountsThePendingWorkAndKeepsAnEarlyReady)
{
    Join(kStatesHost, true);
    Join(kPeer, false);
    ReadyFrom(kPeer);
    int32_t work = 3;
    m_actor.SetLoadingWork([&work] { return work; });
    m_actor.ChangeState(new CStateGameMenus());
    ASSERT_TRUE(Start("SmallDungeon.scenario"));
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    const auto* load = dynamic_cast<CStateGameLoad*>(m_actor.GetCurrentState());
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->GetPendingWork(), 3);
    EXPECT_FALSE(load->IsWorldStarted());
    work = 0;
    Frame();
    EXPECT_EQ(load->GetPendingWork(), 0);
    EXPECT_TRUE(load->IsWorldStarted());
    Frame();
    EXPECT_TRUE(load->IsReadySent());
    // The other peer's ready came before this peer's load began: only this peer's own is missing.
    ReadyFrom(kStatesHost);
    Frame();
    Frame();
    EXPECT_TRUE(GameIn<CStateGamePlay>());
    EXPECT_FALSE(m_net.AreAllPlayersReady()) << "the handshake is over when play begins";
}

TEST_F(GameStatesTest, AnUnknownScenarioChangesNothing)
{
    m_actor.ChangeState(new CStateGameMenus());
    CState* menu = m_actor.GetCurrentState();
    for (PlayerSetup& setup : m_actor.GetPlayerSetups())
        setup.m_uReady = 1;
    Common::CRandom& random = CGame::GetInstance().GetGameRandom();
    random.Seed(5);
    Common::CRandom expected;
    expected.Seed(5);

    EXPECT_FALSE(Start("Missing.scenario"));
    EXPECT_TRUE(m_log.Contains("Scenario not found"));
    EXPECT_EQ(m_actor.GetCurrentState(), menu);
    EXPECT_EQ(m_actor.GetSession(), nullptr);
    for (const PlayerSetup& setup : m_actor.GetPlayerSetups())
        EXPECT_EQ(setup.m_uReady, 1);
    for (int draw = 0; draw < 4; ++draw)
        EXPECT_EQ(random.Rand32(), expected.Rand32());
}

TEST_F(GameStatesTest, PlayQuitsAtOnceWhenTheSessionIsNotLive)
{
    m_actor.ChangeState(new CStateGamePlay());
    ASSERT_FALSE(m_net.IsSessionLive());
    const float frameMs = 16.0f;
    m_actor.Update(&frameMs);
    EXPECT_TRUE(m_log.Contains("Received command to quit the current game"));
    EXPECT_TRUE(GuiIn<CStateGuiScenarioEnd>());
    m_gui.Update(&frameMs);
    EXPECT_TRUE(GameIn<CStateGameMenus>());
    EXPECT_TRUE(m_log.Contains("StateGamePlay Exited"));
}

TEST_F(GameStatesTest, AQuitCommandOutsidePlayOnlyAsserts)
{
    m_actor.ChangeState(new CStateGameMenus());
    CNetCommandQuitGame quit;
    quit.SetOwner(&m_net);
    EXPECT_TRUE(quit.Execute());
    EXPECT_EQ(m_asserts.Count(), 1u);
    EXPECT_TRUE(m_log.Contains("Received command to quit the current game"));
    EXPECT_EQ(m_gui.GetCurrentState(), nullptr);
    EXPECT_TRUE(GameIn<CStateGameMenus>());
}
} // namespace
