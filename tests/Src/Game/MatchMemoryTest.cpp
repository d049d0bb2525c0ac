// One game process plays match after match of the sample scenario as a player does: it hosts
// its lobby on 127.0.0.1, starts the scenario, plays 40 steps and quits to the menu. Once the
// first matches have filled what the game keeps for the whole run, the heap in use stays
// where it was: headless on the null device, and in a window on the OpenGL device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGameMenus.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/Game.h"
#include "Src/Game/HeadlessProgramFolder.h"
#include "Src/Game/HostedProgram.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Support/GlTestSupport.h"
#include "Support/HeapInUse.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/DX9/DX9Renderer.h"

namespace
{
using namespace Gnar;

constexpr size_t kSettledMatch = 5;
constexpr size_t kMatches = 50;
constexpr size_t kStepsOfPlay = 40;
constexpr size_t kAllowedGrowth = 1024 * 1024;

// The matches to play: 50, or as many as VORLUND_MATCHES asks for (a longer run by hand).
size_t MatchCount()
{
    const char* asked = std::getenv("VORLUND_MATCHES");
    const long count = asked ? std::strtol(asked, nullptr, 10) : 0;
    return count > long(kSettledMatch) ? size_t(count) : kMatches;
}

size_t ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return size_t(resident) * size_t(::sysconf(_SC_PAGESIZE));
}

struct SAfterMatch
{
    size_t heap = 0;
    size_t resident = 0;
};

class MatchMemoryTest : public ::testing::TestWithParam<bool>
{
protected:
    bool Windowed() const { return GetParam(); }

    // The program's start-up, hosting its lobby's session.
    void SetUp() override
    {
        if (Windowed() && !GlTest::HasDisplay())
            GTEST_SKIP() << GlTest::kNoDisplay;
        if (!m_folder.IsOwnConfiguration())
            GTEST_SKIP() << "the configuration of this process was made elsewhere: " << m_folder.UserFolder();
        CGame& game = Game();
        ASSERT_TRUE(m_program.Start(m_pLua.get()));
        ASSERT_EQ(std::string(game.GetRenderer()->GetDevice()->GetGpuSystem()->GetBackendName()),
                  Windowed() ? "opengl" : "null");
        ASSERT_TRUE(RunUntil([&] { return game.GetCommandManager()->GetPlayers().size() == 1; }, 600));
        m_pScenario = GetSheet<CDataSheet_Scenario>(DataSheetManager::GetActive(), "SmallDungeon.scenario");
        ASSERT_NE(m_pScenario, nullptr);
    }
    void TearDown() override
    {
        m_program.Stop();
        m_pLua.reset();
    }

    static CGame& Game() { return CGame::GetInstance(); }
    CActorGame& Host() const { return *Game().GetGameActor(); }
    template <typename T> bool HostIn() const
    {
        return dynamic_cast<T*>(Host().GetCurrentState()) != nullptr;
    }

    bool RunUntil(const std::function<bool()>& done, int frames)
    {
        for (int i = 0; i < frames && !done(); ++i)
            m_program.Frame();
        return done();
    }

    // The lobby starts the scenario for its one player, who plays and quits to the menu; a few
    // frames in the menu let the render thread release what the match left it.
    void PlayMatch()
    {
        Host().SetPlayerCount(1);
        Host().QueueStartScenarioCommand(m_pScenario, 1, 0);
        ASSERT_TRUE(RunUntil([&] { return HostIn<CStateGamePlay>(); }, 800));
        CNetCommandManager& commands = *Game().GetCommandManager();
        const size_t playFrom = size_t(commands.GetStepCount());
        ASSERT_TRUE(RunUntil([&] { return size_t(commands.GetStepCount()) >= playFrom + kStepsOfPlay; },
                             int(kStepsOfPlay) * 4));
        commands.AddPendingCommand(new CNetCommandQuitGame());
        ASSERT_TRUE(RunUntil([&] { return HostIn<CStateGameMenus>(); }, 400));
        for (int frame = 0; frame < 12; ++frame)
            m_program.Frame();
    }

    GameTest::CHeadlessProgramFolder m_folder{Windowed()};
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    std::unique_ptr<CLuaManager> m_pLua = std::make_unique<CLuaManager>();
    GameTest::CHostedProgram m_program;
    const CDataSheet_Scenario* m_pScenario = nullptr;
};

TEST_P(MatchMemoryTest, TheHeapInUseStaysFlatMatchAfterMatch)
{
    const size_t matches = MatchCount();
    std::vector<SAfterMatch> after;
    for (size_t match = 1; match <= matches; ++match)
    {
        PlayMatch();
        if (HasFatalFailure())
            FAIL() << "match " << match << " did not run to its end";
        after.push_back({TestSupport::HeapInUse(), ResidentBytes()});
        if (match == kSettledMatch || match % 10 == 0)
            std::printf("after match %zu: heap in use %zu bytes, resident %zu bytes\n", match,
                        after.back().heap, after.back().resident);
    }
    const SAfterMatch& settled = after[kSettledMatch - 1];
    const SAfterMatch& last = after.back();
    EXPECT_LE(last.heap, settled.heap + kAllowedGrowth)
        << "the heap grew by " << (long long)(last.heap) - (long long)(settled.heap) << " bytes from match "
        << kSettledMatch << " to match " << matches;
}

INSTANTIATE_TEST_SUITE_P(Devices, MatchMemoryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "WindowedOpenGL" : "HeadlessNullDevice"; });
} // namespace
