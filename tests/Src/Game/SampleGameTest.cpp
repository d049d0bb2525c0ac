// The sample game as the program plays it: the application object started headless on the
// built sample data with its own script host, hosting a session on 127.0.0.1 that a second
// peer joins, and the skirmish started as the host's lobby starts it. A minute of play runs the
// scenario's own script on both, with no script missing and no call of a missing function; the
// host's skip of the loading wait reaches the program's game and lets both peers play from the
// same step. The render window's activation reaches the running world's player controller.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Window/WindowMessage.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Game/States/StateGameLoad.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/Game.h"
#include "Src/Game/HeadlessProgramFolder.h"
#include "Src/Game/HostedProgram.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetSessionZorNet.h"
#include "Src/Net/NetZorNetMesh.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/RenderThread.h"

namespace
{
using namespace Gnar;

// Steps of one minute of play.
constexpr size_t kMinuteOfSteps = 60 * 1000 / 50;

// What the joining peer saw of each unit's action, by unit id: the action, the step it began at,
// how many times it changed and the longest a living unit kept one.
struct SActionWatch
{
    std::string m_action;
    size_t m_since = 0;
    int m_changes = 0;
    size_t m_longest = 0;
    bool m_dead = false;
    // The script thread running it: a new run of the same action is a change too.
    const void* m_pRun = nullptr;
};

class SampleGameTest : public ::testing::Test
{
protected:
    // The program's start-up, hosting its session, which a second peer joins.
    void SetUp() override
    {
        if (!m_folder.IsOwnConfiguration())
            GTEST_SKIP() << "the configuration of this process was made elsewhere: " << m_folder.UserFolder();
        CGame& game = Game();
        ASSERT_TRUE(m_program.Start(m_pLua.get()));
        m_pSheets = DataSheetManager::GetActive();
        ASSERT_NE(m_pSheets, nullptr);
        m_pPeer =
            std::make_unique<GameTest::CGamePeer>(*m_pSheets, NetTest::MakeZorNetSession("Joining", m_pNow));
        m_pPeer->m_kHost.m_bGiveWalkers = false;
        // The joining peer stands on the levels the program's world stands on.
        m_pPeer->m_kHost.m_bOnGameLevel = true;
        auto* joining = dynamic_cast<CNetSessionZorNet*>(m_pPeer->m_pSession);
        ASSERT_TRUE(joining->Join(0, "127.0.0.1", m_program.GetSession()->GetLocalPort()));
        ASSERT_TRUE(RunUntil(
            [&] {
                return m_pPeer->m_kDriver.GetPlayers().size() == 2 &&
                       game.GetCommandManager()->GetPlayers().size() == 2;
            },
            600));
    }
    void TearDown() override
    {
        m_pPeer.reset();
        m_program.Stop();
        m_pLua.reset();
    }

    static CGame& Game() { return CGame::GetInstance(); }
    CActorGame& Host() const { return *Game().GetGameActor(); }
    bool HostPlays() const { return dynamic_cast<CStateGamePlay*>(Host().GetCurrentState()) != nullptr; }

    // One frame of the program and of the peer. The host's driver's step count is noted when
    // its game enters play, as the peer notes its own.
    void Frame()
    {
        m_program.Frame();
        const bool playing = HostPlays();
        if (playing && !m_bHostPlayed)
            m_kHostPlayEnteredAtStep.push_back(Game().GetCommandManager()->GetStepCount());
        m_bHostPlayed = playing;
        m_pPeer->Frame(51.0f);
    }
    bool RunUntil(const std::function<bool()>& done, int frames)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }
    // The host's lobby sets the player count and starts the scenario for every peer.
    void StartSampleScenario()
    {
        Host().SetPlayerCount(2);
        const auto* scenario = GetSheet<CDataSheet_Scenario>(m_pSheets, "SmallDungeon.scenario");
        ASSERT_NE(scenario, nullptr);
        Host().QueueStartScenarioCommand(scenario, 1, 0);
    }
    // Plays until the joining peer has run so many more steps.
    void Play(size_t steps)
    {
        const size_t playFrom = m_pPeer->m_kStepSums.size();
        ASSERT_TRUE(
            RunUntil([&] { return m_pPeer->m_kStepSums.size() >= playFrom + steps; }, int(steps) * 4));
        EXPECT_TRUE(HostPlays());
    }
    // The log lines that hold the text.
    size_t Lines(const std::string& text) const { return m_log.CountContaining(text); }

    GameTest::CHeadlessProgramFolder m_folder;
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    Common::CLogCapture m_log;
    std::unique_ptr<CLuaManager> m_pLua = std::make_unique<CLuaManager>();
    GameTest::CHostedProgram m_program;
    const std::shared_ptr<uint32_t> m_pNow = m_program.GetClock();
    DataSheetManager* m_pSheets = nullptr;
    std::unique_ptr<GameTest::CGamePeer> m_pPeer;
    std::vector<int> m_kHostPlayEnteredAtStep;
    bool m_bHostPlayed = false;
};

TEST_F(SampleGameTest, AMinuteOfTheSampleScenarioRunsItsOwnScriptWithNothingMissing)
{
    StartSampleScenario();
    ASSERT_TRUE(RunUntil([&] { return HostPlays() && m_pPeer->In<CStateGamePlay>(); }, 800));
    EXPECT_EQ(m_kHostPlayEnteredAtStep, m_pPeer->m_kPlayEnteredAtStep);
    Play(kMinuteOfSteps);
    // Both dungeons started through the scenario's script, on both peers.
    EXPECT_EQ(LuaTest::Eval(m_pLua->GetState(), "table.concat(StartedDungeons, ',')"), "1,2");
    EXPECT_EQ(LuaTest::Eval(m_pPeer->m_kLua.GetState(), "table.concat(StartedDungeons, ',')"), "1,2");
    EXPECT_EQ(LuaTest::Eval(m_pLua->GetState(), "tostring(ScenarioStyles.dark)"), "true");
    m_pPeer.reset();
    for (const char* missing :
         {"cannot open", "attempt to call a nil value", "error Loading file", "Missing script function"})
        EXPECT_FALSE(m_log.Contains(missing)) << missing;
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

// Three minutes of the sample match, on both peers' scripts: the heroes raid each dungeon and
// its units fight them, so the match shows blows struck, missed and landed, deaths, experience
// and level-ups; every unit's action changes, none keeps one for more than a minute while it
// lives, and a move order given by command walks its unit to the cell. The peers stay in step.
TEST_F(SampleGameTest, ThreeMinutesOfTheSampleMatchShowFightsDeathsAndLevelUpsOnBothPeers)
{
    constexpr size_t kMaxActionSteps = 60 * 1000 / 50;
    std::map<uint16_t, SActionWatch> actions;
    m_pPeer->m_fnOnStep = [&](CActorSession& world)
    {
        const size_t step = m_pPeer->m_kStepSums.size();
        for (const CActorCharacter* unit : world.GetCharacters())
        {
            if (!unit)
                continue;
            SActionWatch& watch = actions.try_emplace(unit->GetId(), SActionWatch{"", step}).first->second;
            const char* skill = unit->GetCurrentSkill();
            std::string action = skill ? skill : "";
            const CLuaCoroutine* running = unit->GetAction();
            // A squad member with no action of its own does what its squad does.
            const CActorSquad* squad = running ? nullptr : world.GetSquad(unit->GetSquadId());
            if (squad && squad->GetAction())
            {
                running = squad->GetAction();
                action = std::string("squad ") + running->GetName();
            }
            const void* run = running ? running->GetThread() : nullptr;
            watch.m_dead = unit->HasStatus(ECharacterStatus::DeadMask);
            if (action != watch.m_action || run != watch.m_pRun)
            {
                watch.m_action = action;
                watch.m_pRun = run;
                watch.m_since = step;
                ++watch.m_changes;
            }
            else if (!watch.m_dead)
                watch.m_longest = std::max(watch.m_longest, step - watch.m_since);
        }
    };
    StartSampleScenario();
    ASSERT_TRUE(RunUntil([&] { return HostPlays() && m_pPeer->In<CStateGamePlay>(); }, 800));
    Play(kMinuteOfSteps);

    // The joining player walks its watch to a cell beside the one it stands on.
    CActorSession& world = *m_pPeer->m_kActor.GetSession();
    const std::string patrol = LuaTest::Eval(m_pPeer->m_kLua.GetState(), "StartingWatch[2].patrol");
    const CActorCharacter* walker = world.GetCharacterById(uint16_t(std::stoi(patrol)));
    ASSERT_NE(walker, nullptr);
    const CNavMap& grid = *world.GetDungeon(2)->GetGrid();
    const CNavCell& at = *walker->GetCurrentCell();
    // A cell two away that the unit is narrow enough to stand on, so the order keeps it.
    const CNavCell* to = nullptr;
    for (const auto& [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}})
    {
        const CNavCell* cell = grid.GetCellAt(at.m_iX + dx, at.m_iY + dy);
        if (!to && cell && cell->IsNavigable() &&
            walker->GetData().m_fRadius <= static_cast<float>(cell->m_uWallDistance) * 100.0f)
            to = cell;
    }
    ASSERT_NE(to, nullptr);
    m_pPeer->m_kDriver.AddPendingCommand(new CNetCommandClickAction(
        {walker->GetId(), 2, 0, -1, 0, static_cast<int16_t>(to->m_iX), static_cast<int16_t>(to->m_iY)}));
    Play(2 * kMinuteOfSteps);

    for (lua_State* L : {m_pLua->GetState(), m_pPeer->m_kLua.GetState()})
    {
        SCOPED_TRACE(L == m_pLua->GetState() ? "the program" : "the joining peer");
        const auto count = [L](const std::string& list, const std::string& test)
        {
            return std::stoi(LuaTest::Eval(L, "(function() local n = 0 for _, e in ipairs(" + list +
                                                  ") do if " + test +
                                                  " then n = n + 1 end end return n end)()"));
        };
        EXPECT_GT(count("AttackHits", "true"), 10) << "blows";
        EXPECT_GT(count("DyingCharacters", "true"), 0) << "deaths";
        EXPECT_GT(count("ProgressNotices", "e[1] == 'GainXP'"), 0) << "experience";
        EXPECT_GT(count("ProgressNotices", "e[1] == 'LevelUp'"), 0) << "level-ups";
        EXPECT_GT(count("HeroRaids[1].heroes", "true") + count("HeroRaids[2].heroes", "true"), 0);
        EXPECT_EQ(count("MoveOrdersDone", "e[1] == " + patrol + " and e[3] == " +
                                              std::to_string(grid.GetCellIndex(*to)) + " and e[4]"),
                  1)
            << "the order walked the watch to its cell; orders done: "
            << LuaTest::Eval(L, "(function() local t = {} for _, e in ipairs(MoveOrdersDone) do "
                                "table.insert(t, table.concat({e[1], e[2], e[3], tostring(e[4])}, ' ')) end "
                                "return table.concat(t, '; ') end)()");
    }
    EXPECT_GT(Lines(" Attacks "), 10u);
    EXPECT_GT(Lines(": MISS (target character: "), 0u);
    EXPECT_GT(Lines("LEVEL UP!"), 0u);
    for (const auto& [id, watch] : actions)
    {
        SCOPED_TRACE("unit " + std::to_string(id));
        EXPECT_GT(watch.m_changes, 1) << "its action changed";
        EXPECT_LE(watch.m_longest, kMaxActionSteps) << watch.m_action;
    }
    m_pPeer.reset();
    for (const char* missing :
         {"cannot open", "attempt to call a nil value", "error Loading file", "Missing script function"})
        EXPECT_FALSE(m_log.Contains(missing)) << missing;
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}

// The render window's activation and deactivation reach the running world's player controller.
TEST_F(SampleGameTest, TheWindowsActivationReachesTheWorldsPlayerController)
{
    EXPECT_EQ(Host().GetController(), nullptr) << "no game runs yet";
    StartSampleScenario();
    ASSERT_TRUE(RunUntil([&] { return HostPlays(); }, 800));
    CActorController* controller = Host().GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller, Host().GetSession()->GetController());

    Platform::WindowMessage message;
    message.message = CGame::kWmActivationNotice;
    message.lParam = reinterpret_cast<intptr_t>(
        Game().GetRenderer() ? Game().GetRenderer()->GetRenderThread()->GetWindow().GetHandle() : nullptr);
    controller->SetInactive(true);
    message.wParam = Platform::kWaClickActive;
    InputCatcherWndProc(nullptr, message);
    EXPECT_FALSE(controller->IsInactive());
    EXPECT_EQ(Lines("Window Activated by mouse click = 1, minimized = 0"), 1u);
    message.wParam = Platform::kWaInactive;
    InputCatcherWndProc(nullptr, message);
    EXPECT_EQ(Lines("Window Deactivated minimized = 0"), 1u);
}

// The joining peer's load is slow: the host waits for it until the host's loading screen skips
// (the ready message with -1). The skip reaches the program's game through its own driver: the
// host plays at once, the joining peer once its own load is done, and both from the same step.
TEST_F(SampleGameTest, TheHostsSkipLetsBothPeersEnterPlayAtTheSameStep)
{
    int slowFrames = 1000000;
    m_pPeer->m_kActor.SetLoadingWork([&slowFrames] { return slowFrames; });
    StartSampleScenario();
    ASSERT_TRUE(RunUntil(
        [&]
        {
            const auto* load = dynamic_cast<const CStateGameLoad*>(Host().GetCurrentState());
            return load && load->IsReadySent() && m_pPeer->In<CStateGameLoad>();
        },
        800));
    ASSERT_FALSE(RunUntil([&] { return HostPlays(); }, 30)) << "the host waits for the joining peer";
    ASSERT_TRUE(Game().GetCommandManager()->SendReady(-1.0f));
    ASSERT_TRUE(RunUntil([&] { return HostPlays(); }, 100));
    EXPECT_TRUE(m_pPeer->In<CStateGameLoad>());
    EXPECT_TRUE(m_pPeer->m_kActor.IsLoadingWaitSkipped());
    slowFrames = 0;
    ASSERT_TRUE(RunUntil([&] { return m_pPeer->In<CStateGamePlay>(); }, 400));
    EXPECT_EQ(Lines("Recieve skip message!"), 2u);
    ASSERT_EQ(m_kHostPlayEnteredAtStep.size(), 1u);
    EXPECT_EQ(m_kHostPlayEnteredAtStep, m_pPeer->m_kPlayEnteredAtStep);
    // The joining peer catches up with the host's turns and checks their sums.
    Play(200);
    m_pPeer.reset();
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}
} // namespace
