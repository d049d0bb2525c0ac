// The application object: command line, restart, speed factors, the frame, and the order of
// start-up and shut-down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Config/Config.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameControls.h"
#include "Src/Game/GameSound.h"
#include "Src/Game/HeadlessProgramFolder.h"
#include "Src/Gfx/World.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetSessionLoopback.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"

namespace
{
using Gnar::CGame;

// One row of the table below: the words handed to SetCommandLine and the two fields expected after
// ParseCommandLine. The lobby is compared in each row, so a 0 beside a false request also checks
// that no id was stored.
struct CommandLineCase
{
    const char* name;
    std::vector<std::string> words;
    bool request;
    uint64_t lobby;
};

TEST(GameCommandLineTest, ConnectLobbyTakesTheNextWord)
{
    // The keyword consumes the word after it, whatever that word is. In the last row the second
    // "+connect_lobby" is taken as the id and reads as 0, and the reading goes on at "9", which
    // matches nothing, so the request stands with lobby 0. A keyword with no word after it makes
    // no request. The long id does not fit in 32 bits, so it has to be read at 64.
    const CommandLineCase cases[] = {
        {"keyword last", {"vorlund", "+connect_lobby"}, false, 0},
        {"keyword and id", {"vorlund", "+connect_lobby", "1234"}, true, 1234},
        {"a second pair wins",
         {"vorlund", "+connect_lobby", "1", "+connect_lobby", "109775241377701888"},
         true,
         109775241377701888ull},
        {"restarted is ignored", {"vorlund", "--restarted"}, false, 0},
        {"restarted then a pair", {"vorlund", "--restarted", "+connect_lobby", "77"}, true, 77},
        {"the program word is not read", {"+connect_lobby", "5"}, false, 0},
        {"the id word is skipped", {"vorlund", "+connect_lobby", "+connect_lobby", "9"}, true, 0},
    };
    for (const CommandLineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each row, so that a request found in one row cannot show up in the
        // next.
        CGame game;
        game.SetCommandLine(c.words);
        game.ParseCommandLine();
        EXPECT_EQ(game.m_bJoinLobbyRequest, c.request);
        EXPECT_EQ(game.m_uLobbyId, c.lobby);
    }
}

TEST(GameRestartTest, TheRestartRunsTheProgramsOwnFileWithRestarted)
{
    const std::vector<std::string> words = CGame::BuildRestartArguments();
    ASSERT_EQ(words.size(), 2u);
    // The system's link /proc/self/exe is resolved to the real path of the running test program,
    // so the first word must name this very file and not the name it was called by.
    EXPECT_EQ(std::filesystem::path(words[0]), std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(words[1], "--restarted");
}

TEST(GameSpeedTest, TheFactorsMultiplyInOrderInFloat)
{
    CGame game;
    // Untouched factors are all neutral, so a new game runs at normal speed.
    EXPECT_EQ(game.GetSpeedFactor(), 1.0f);
    game.m_afSpeedFactors[CGame::SPEED_VIEWER] = 0.1f;
    game.m_afSpeedFactors[CGame::SPEED_LOADING] = 0.2f;
    game.m_afSpeedFactors[CGame::SPEED_PAUSE] = 3.0f;
    game.m_afSpeedFactors[CGame::SPEED_CUT_SCENE] = 7.0f;
    // The grouping matters: float multiplication rounds after each step, and another order could
    // differ in the last bit, which the exact comparison below would report.
    const float product = ((0.1f * 0.2f) * 3.0f) * 7.0f;
    EXPECT_EQ(game.GetSpeedFactor(), product);
    // One factor of zero is enough to stop the game, whatever the other three hold.
    game.m_afSpeedFactors[CGame::SPEED_PAUSE] = 0.0f;
    EXPECT_EQ(game.GetSpeedFactor(), 0.0f);
}

// The application's driver names the local player after the online service's persona, and
// "Player" while the service is not started.
TEST(GamePlayerNameTest, TheSessionShowsTheOnlinePersonaName)
{
    CGame game;
    auto owned = std::make_unique<Gnar::CNetCommandManager>();
    // The reference is taken before the ownership moves to the game, as the pointer is empty
    // afterwards.
    Gnar::CNetCommandManager& driver = *owned;
    game.SetCommandManager(std::move(owned));
    driver.SetSession(std::make_unique<Gnar::CNetSessionLoopback>(Gnar::CNetSessionLoopback::CreateHub()));
    // Creates a session, dispatches its messages and then reads the local member's name from it.
    // Each call hosts anew, so the second one shows the name that holds after the service has
    // started.
    const auto hostedName = [&driver]
    {
        EXPECT_TRUE(driver.CreateSession());
        driver.DispatchMessages();
        return driver.GetSession()->GetMemberName(driver.GetLocalMemberId());
    };
    Gnar::CSteamAPI& online = Gnar::CSteamAPI::GetInstance();
    // The service is one object for the whole process. If it were already running, the check for
    // "Player" would mean nothing, so the test ends here.
    ASSERT_FALSE(online.IsStarted());
    EXPECT_EQ(hostedName(), "Player");

    TestSupport::CTempFolder folder;
    Platform::OnlineSettings settings;
    settings.personaName = "Morgra the Pale";
    ASSERT_TRUE(online.Startup(settings, folder.Path().string()));
    EXPECT_EQ(hostedName(), "Morgra the Pale");
    EXPECT_EQ(driver.GetPlayerName(driver.GetLocalMemberId()), "Morgra the Pale");
    // Stops the shared service again, so that later tests in this process find it not started.
    online.Shutdown();
}

// A bare application object with a clock, sound, a lockstep driver and a world of its own.
class GameFrameTest : public ::testing::Test
{
protected:
    // The game takes ownership of each part, and the fixture keeps plain pointers to look into
    // them. The clock returns m_uNow, so time moves only when a test moves it.
    GameFrameTest()
    {
        m_game.SetClock([this] { return m_uNow; });
        auto sound = std::make_unique<Gnar::CGameSound>();
        m_pSound = sound.get();
        m_game.SetSound(std::move(sound));
        auto driver = std::make_unique<Gnar::CNetCommandManager>();
        m_pDriver = driver.get();
        m_game.SetCommandManager(std::move(driver));
        auto world = std::make_unique<Gnar::Gfx::CWorld>();
        m_pWorld = world.get();
        m_game.SetWorld(std::move(world));
        m_uNow = 1000;
        // The last clock reading starts equal to the current time, so the first frame measures
        // exactly the milliseconds the test asks for.
        m_game.m_uLastClock = 1000;
    }
    // Moves the clock and runs one frame. The result is that of Frame, which is false once the
    // program is to end.
    bool FrameAfter(uint64_t ms)
    {
        m_uNow += ms;
        return m_game.Frame();
    }

    // Declared before the game, and so destroyed after it, because the game's clock reads this
    // member.
    uint64_t m_uNow = 0;
    CGame m_game;
    Gnar::CGameSound* m_pSound = nullptr;
    Gnar::CNetCommandManager* m_pDriver = nullptr;
    Gnar::Gfx::CWorld* m_pWorld = nullptr;
};

TEST_F(GameFrameTest, AtSpeedZeroAFrameFreezesTheGameButSoundGetsRawTime)
{
    ASSERT_TRUE(FrameAfter(30));
    const uint64_t scaledUs = m_game.m_uScaledTimeUs;
    const float gameTime = m_game.m_fGameTime;
    // 30 ms at speed 1 are 30000 microseconds. They also stay in the driver as 30 ms, too few for
    // a step.
    EXPECT_EQ(scaledUs, 30000u);
    m_game.m_afSpeedFactors[CGame::SPEED_PAUSE] = 0.0f;
    ASSERT_TRUE(FrameAfter(500));
    EXPECT_EQ(m_game.m_uScaledTimeUs, scaledUs);
    EXPECT_EQ(m_game.m_fGameTime, gameTime);
    EXPECT_EQ(m_pWorld->GetTime(), gameTime);
    EXPECT_EQ(m_pDriver->GetStepCount(), 0);
    // The 500 ms were multiplied by zero, so the driver still holds the 30 ms of the first frame
    // and has made no step.
    EXPECT_EQ(m_pDriver->GetAccumulatedMs(), 30.0f);
    EXPECT_EQ(m_game.m_fRawFrameMs, 500.0f);
    EXPECT_EQ(m_pSound->GetLastUpdateMs(), 500.0f);
    // The clock reading moves on even while the game is frozen. Otherwise the paused time would be
    // counted as one huge frame when the speed returns.
    EXPECT_EQ(m_game.m_uLastClock, m_uNow);
}

TEST_F(GameFrameTest, ScaledTimeFeedsTheStepsAndTheGameTime)
{
    m_game.m_afSpeedFactors[CGame::SPEED_VIEWER] = 2.0f;
    ASSERT_TRUE(FrameAfter(60));
    // 60 ms at double speed give 120 ms of game time. The driver takes two steps of 50 ms from
    // them and keeps 20 ms, while sound is handed the raw 60 ms.
    EXPECT_EQ(m_game.m_uScaledTimeUs, 120000u);
    // Written as the product and not as 0.12f, since the comparison is exact and the two may round
    // differently.
    EXPECT_EQ(m_game.m_fGameTime, 120.0f * 0.001f);
    EXPECT_EQ(m_pDriver->GetStepCount(), 2);
    EXPECT_EQ(m_pDriver->GetAccumulatedMs(), 20.0f);
    EXPECT_EQ(m_pSound->GetLastUpdateMs(), 60.0f);
}

TEST_F(GameFrameTest, ASetExitCodeEndsTheFrames)
{
    EXPECT_TRUE(FrameAfter(1));
    // The code is set between two frames, and the next call already returns false.
    m_game.m_iExitCode = 1;
    EXPECT_FALSE(FrameAfter(1));
}

TEST(NetManagerStepTest, AStepNeedsMoreThanFiftyMilliseconds)
{
    Gnar::CNetCommandManager driver;
    int steps = 0;
    driver.SetStepFunction(
        [&](float ms)
        {
            // A step is handed the fixed length of 50 ms, not the time that has gathered.
            EXPECT_EQ(ms, 50.0f);
            ++steps;
        });
    // Exactly 50 ms are held back, as the comparison is strict. The 0.01 ms that follow bring the
    // sum over the limit and release one step.
    driver.Update(50.0f);
    EXPECT_EQ(steps, 0);
    driver.Update(0.01f);
    EXPECT_EQ(steps, 1);
}

// The whole start-up and shut-down of a real application object, headless, in a temporary user
// folder. The configuration is made once per process: when another test made it first, the run
// would touch the real user folder, so the test stops there.
TEST(GameStartTest, InitAndShutdownRunTheirStepsInOrder)
{
    // Has to come before the first use of the configuration, because it points the data home at
    // the temporary folder and the configuration is made only once.
    GameTest::CHeadlessProgramFolder folder;
    if (!folder.IsOwnConfiguration())
        GTEST_SKIP() << "the configuration of this process was made elsewhere: " << folder.UserFolder();

    // What a save stopped half way left behind is cleared at the start.
    const std::string leftOver =
        std::string(Gnar::CConfig::GetInstance().m_szSaveFolder) + "/SaveGame5.vsg.new";
    TestSupport::WriteFile(leftOver, "half a world");
    std::vector<std::string> steps;
    CGame game;
    // Set before Init so that the first step is recorded too. The list is declared before the game
    // and therefore outlives the callback that writes to it.
    game.SetTrace([&](const char* step) { steps.emplace_back(step); });
    ASSERT_TRUE(game.Init(320, 200, nullptr, false, false, nullptr));
    EXPECT_FALSE(std::filesystem::exists(leftOver));
    // The whole list is compared, so a step that is added, dropped or moved in Init must be
    // changed here as well.
    const std::vector<std::string> init = {
        "Welcome",        "Steam",          "Version",     "Random",          "Lua",
        "SaveManager",    "ClassFactories", "CommandLine", "LanguageContext", "DataSheets",
        "Renderer",       "WindowHandle",   "Clock",       "InputWindow",     "GameControls",
        "CommandManager", "ReplayManager",  "GuiSystem",   "Sound",           "Localization",
        "CursorRequest",  "Actors",         "World",       "NoticeBoard",     "IntroScreen",
        "JoinLobby",      "Resolutions",    "Initialized"};
    EXPECT_EQ(steps, init);
    EXPECT_STREQ(game.m_szVersion, "1.0.1.1");
    EXPECT_NE(game.GetInputWindow(), nullptr);
    EXPECT_NE(game.GetGuiActor()->GetCurrentState(), nullptr);
    // The GUI actor hears the game's controls first and has the interface's controller.
    EXPECT_EQ(game.GetGameControls()->GetLayer(0).Find(game.GetGuiActor()), 0);
    EXPECT_NE(game.GetGuiActor()->GetController(), nullptr);
    EXPECT_TRUE(game.Frame());

    // Drops the start-up steps, so that the list below holds those of the shut-down alone.
    steps.clear();
    game.Shutdown();
    // This is not the start-up order reversed: sound goes before the save manager, and the actors
    // and the world go before the GUI system, the command manager and the renderer. The log closes
    // last.
    const std::vector<std::string> shutdown = {
        "HavokMemory", "CursorRequest",  "PopStates", "Sound",      "SaveManager",  "Actors", "World",
        "GuiSystem",   "CommandManager", "Renderer",  "DataSheets", "GameControls", "Steam",  "Log"};
    EXPECT_EQ(steps, shutdown);
    // The getters return null after the shut-down, not pointers to destroyed objects.
    EXPECT_EQ(game.GetGameControls(), nullptr);
    EXPECT_EQ(game.GetRenderer(), nullptr);
}
} // namespace
