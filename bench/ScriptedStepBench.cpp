// The world step of the sample scenario with every unit running its scripts: the program started
// headless as the player starts it (its own script host on the compiled scripts, a session hosted
// on 127.0.0.1, the scenario started as the lobby starts it), then 100, 500 or 2,000 imps,
// warriors and archers added on both players' dungeons through the scenario's own dkSpawn, and
// 400 steps of the program (the scripts' countdowns, the game and its interface) timed one by one
// after a short warm-up. Each run reports the median and the longest
// step, the units' effect coroutines and the script heap. Beside it, the same units stepped in a
// world whose host answers every script with nothing (no AI, action or effect ever runs): the
// share of the scripts is the ratio of the two. And the scripted step as it went before, in the
// same program: pushes by every pair of a dungeon's units, every effect updated and every vision
// circle stamped at every step. The growth exponent of each over the unit counts
// (least squares on log-log) closes the output.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSampleSheets.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/Game.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetSessionZorNet.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"
#include "lauxlib.h"
#include "lua.h"
#include "tests/Src/Actors/Dungeon/AllOverlapPairs.h"

namespace
{
constexpr float kStepMs = 50.0f;
constexpr int kWarmUpSteps = 40;
constexpr int kTimedSteps = 400;
constexpr int kDungeons = 2;
const char* const kSheets[] = {"Imp", "Warrior", "Archer"};

void UnitCounts(benchmark::internal::Benchmark* benchmark)
{
    for (const int64_t units : {100, 500, 2000})
        benchmark->Arg(units);
    benchmark->Iterations(kTimedSteps)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Median step of each run by benchmark name and unit count, for the growth fit.
std::map<std::string, std::map<int64_t, double>>& Medians()
{
    static std::map<std::string, std::map<int64_t, double>> s_medians;
    return s_medians;
}

// The headless surroundings of the program: a data home of its own, no display, no online peers.
struct SProgramFolder
{
    SProgramFolder()
    {
        folder = std::filesystem::temp_directory_path() / ("vorlund_scripted_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("VORLUND_ONLINE_PEERS");
        Common::GetDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
    }
    ~SProgramFolder() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

// Times the steps and keeps their lengths in milliseconds.
class CStepTimes
{
public:
    template <typename Step> void Time(benchmark::State& state, Step&& step)
    {
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            step();
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(seconds.count());
            m_kMs.push_back(seconds.count() * 1000.0);
        }
    }
    // Median and longest step as counters, the median kept for the fit.
    void Report(benchmark::State& state, const char* name)
    {
        std::vector<double> sorted = m_kMs;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
        state.counters["median_ms"] = median;
        state.counters["longest_ms"] = sorted.empty() ? 0.0 : sorted.back();
        Medians()[name][state.range(0)] = median;
    }

private:
    std::vector<double> m_kMs;
};

// Effect coroutines of every unit of the world.
double EffectCoroutines(const Gnar::CActorSession& world)
{
    int64_t count = 0;
    const auto& characters = world.GetCharacters();
    for (int slot = 1; slot < characters.Count(); ++slot)
        if (characters[slot])
            count += characters[slot]->GetEffects().Count();
    return static_cast<double>(count);
}

// The open cells of a dungeon's ground, in index order.
std::vector<int32_t> OpenCells(const Gnar::CActorDungeon& dungeon)
{
    std::vector<int32_t> cells;
    const Gnar::CNavMap* grid = dungeon.GetGrid();
    if (!grid)
        return cells;
    for (int32_t i = 0; i < grid->GetCellCount(); ++i)
        if (grid->GetCells()[i].IsNavigable())
            cells.push_back(i);
    return cells;
}

// The sample game as the program plays it, alone on its hosted session.
class CSampleGame
{
public:
    CSampleGame()
    {
        Gnar::CGame& game = Game();
        game.SetClock([this] { return m_uNow; });
        if (!game.Init(320, 200, nullptr, false, false, m_pLua.get()))
            return;
        m_bStarted = true;
        auto* session = dynamic_cast<Gnar::CNetSessionZorNet*>(game.GetCommandManager()->GetSession());
        if (!session)
            return;
        session->GetFacade().GetNode().SetThreaded(false);
        session->GetFacade().GetNode().SetClock([this] { return static_cast<uint32_t>(m_uNow); });
        session->GetFacade().GetNode().SetLocalAddresses({"127.0.0.1"});
        if (!session->Host(0))
            return;
        for (int i = 0; i < 50; ++i)
            Frame();
        Gnar::CActorGame& actor = *game.GetGameActor();
        actor.SetPlayerCount(kDungeons);
        const auto* scenario = Gnar::GetSheet<Gnar::CDataSheet_Scenario>(Gnar::DataSheetManager::GetActive(),
                                                                         "SmallDungeon.scenario");
        if (!scenario)
            return;
        actor.QueueStartScenarioCommand(scenario, 1, 0);
        for (int i = 0; i < 2000 && !Plays(); ++i)
            Frame();
    }
    ~CSampleGame()
    {
        if (m_bStarted)
            Game().Shutdown();
        m_pLua.reset();
    }
    CSampleGame(const CSampleGame&) = delete;
    CSampleGame& operator=(const CSampleGame&) = delete;

    bool Plays() const
    {
        return m_bStarted && dynamic_cast<Gnar::CStateGamePlay*>(Game().GetGameActor()->GetCurrentState());
    }
    Gnar::CActorSession* World() const { return Plays() ? Game().GetGameActor()->GetSession() : nullptr; }
    lua_State* Scripts() const { return m_pLua->GetState(); }

    // Adds the units through the scenario's dkSpawn, spread over the open cells of the players'
    // dungeons: an imp, a warrior and an archer in turn. What went wrong, empty when all came.
    std::string Spawn(int64_t units)
    {
        Gnar::CActorSession* world = World();
        if (!world)
            return "the sample game did not reach play";
        // The player dungeons the game has (a host alone has its own only) and their open cells.
        std::vector<std::pair<int, std::vector<int32_t>>> dungeons;
        for (int d = 1; d <= kDungeons; ++d)
            if (const Gnar::CActorPlayerDungeon* dungeon =
                    world->GetPlayerCount() >= d ? world->GetPlayerDungeon(d) : nullptr)
                if (std::vector<int32_t> cells = OpenCells(*dungeon); !cells.empty())
                    dungeons.emplace_back(d, std::move(cells));
        if (dungeons.empty())
            return "no player dungeon has an open cell";
        for (int64_t i = 0; i < units; ++i)
        {
            const auto& [d, cells] = dungeons[static_cast<size_t>(i) % dungeons.size()];
            const int64_t turn = i / static_cast<int64_t>(dungeons.size());
            const std::string call = std::string("return dkSpawn('") + kSheets[turn % 3] + "', " +
                                     std::to_string(d) + ", " + std::to_string(d) + ", " +
                                     std::to_string(cells[static_cast<size_t>(turn) % cells.size()]) + ")";
            const bool failed =
                luaL_dostring(Scripts(), call.c_str()) != 0 || lua_tonumber(Scripts(), -1) < 0;
            lua_settop(Scripts(), 0);
            if (failed)
                return "failed: " + call;
        }
        return {};
    }

    // The program's step: the scripts' countdowns, the game and the interface.
    void Step()
    {
        m_pLua->TickCountdowns();
        Game().GetGameActor()->Step(kStepMs);
        if (Gnar::CActorGui* gui = Game().GetGuiActor())
            gui->Step(kStepMs);
    }
    // One program frame that runs one step.
    void Frame()
    {
        m_uNow += 51;
        Game().Frame();
    }

private:
    static Gnar::CGame& Game() { return Gnar::CGame::GetInstance(); }

    uint64_t m_uNow = 1000;
    std::unique_ptr<Gnar::CLuaManager> m_pLua = std::make_unique<Gnar::CLuaManager>();
    bool m_bStarted = false;
};

// The step as it went before: every pair of a dungeon's units pushed, every effect updated and
// every vision circle stamped at every step.
void StepAsBefore(Gnar::CActorSession& world)
{
    for (Gnar::CActorCharacter* unit : world.GetCharacters())
        if (unit)
            unit->WakeEffects();
    // A writable plane makes the next rebuild stamp every circle.
    if (Gnar::CActorCentralZone* central = world.GetCentralZone())
        for (const auto& entry : central->GetFogRecords())
            entry.value->GetExploredPlane();
}

void RunScriptedStep(benchmark::State& state, bool asBefore, const char* name)
{
    static SProgramFolder s_folder;
    CSampleGame game;
    const std::string failure = game.Spawn(state.range(0));
    if (!failure.empty())
    {
        state.SkipWithError(failure.c_str());
        return;
    }
    Gnar::CActorSession& world = *game.World();
    if (asBefore)
        world.SetOverlapPairBuilder(&DungeonTest::BuildAllOverlapPairs);
    auto step = [&]
    {
        game.Step();
        if (asBefore)
            StepAsBefore(world);
    };
    for (int i = 0; i < kWarmUpSteps; ++i)
        step();
    CStepTimes times;
    times.Time(state, step);
    times.Report(state, name);
    state.counters["effect_coroutines"] = EffectCoroutines(world);
    state.counters["lua_heap_MB"] = lua_gc(game.Scripts(), LUA_GCCOUNT, 0) / 1024.0;
}

void ScriptedStep(benchmark::State& state)
{
    RunScriptedStep(state, false, "ScriptedStep");
}
BENCHMARK(ScriptedStep)->Apply(UnitCounts);

void ScriptedStepAsBefore(benchmark::State& state)
{
    RunScriptedStep(state, true, "ScriptedStepAsBefore");
}
BENCHMARK(ScriptedStepAsBefore)->Apply(UnitCounts);

// The same sheets and counts on two player dungeons of plain ground, the host answering every
// script with nothing.
void NoOpHostStep(benchmark::State& state)
{
    CSheetBenchHost host{kDungeons};
    Gnar::CDataSheet_Scenario scenario;
    for (int i = 0; i < kDungeons; ++i)
    {
        auto* info = new Gnar::CDataSheet_DungeonInfo();
        info->PositionX = 3000 * (i + 1);
        scenario.Dungeons.Append(info);
    }
    Gnar::CActorSession world(host);
    world.Init(&scenario, 0, false);
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        const auto d = static_cast<int8_t>(1 + i % kDungeons);
        const std::string sheet = std::string(kSheets[i / kDungeons % 3]) + ".character";
        world.SpawnCharacter(d, static_cast<int32_t>(i / kDungeons % 400), sheet.c_str(), d, 1, 1);
    }
    for (int i = 0; i < kWarmUpSteps; ++i)
        world.Step(kStepMs);
    CStepTimes times;
    times.Time(state, [&] { world.Step(kStepMs); });
    times.Report(state, "NoOpHostStep");
    state.counters["effect_coroutines"] = EffectCoroutines(world);
}
BENCHMARK(NoOpHostStep)->Apply(UnitCounts);

// Least-squares slope of log(median) over log(units).
double GrowthExponent(const std::map<int64_t, double>& medians)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (const auto& [units, median] : medians)
    {
        if (median <= 0.0)
            continue;
        const double x = std::log(static_cast<double>(units));
        const double y = std::log(median);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++n;
    }
    const double d = n * sxx - sx * sx;
    return n < 2 || d == 0.0 ? 0.0 : (n * sxy - sx * sy) / d;
}
// The ratio of the two runs' medians at each unit count both ran.
void PrintRatios(const std::map<std::string, std::map<int64_t, double>>& medians, const char* first,
                 const char* second)
{
    const auto a = medians.find(first);
    const auto b = medians.find(second);
    if (a == medians.end() || b == medians.end())
        return;
    for (const auto& [units, median] : a->second)
    {
        const auto other = b->second.find(units);
        if (other != b->second.end() && other->second > 0.0)
            std::printf("%s / %s at %lld units: %.2f\n", first, second, static_cast<long long>(units),
                        median / other->second);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& medians = Medians();
    for (const auto& [name, byUnits] : medians)
        std::printf("growth exponent of %s (median over units): %.2f\n", name.c_str(),
                    GrowthExponent(byUnits));
    PrintRatios(medians, "ScriptedStep", "NoOpHostStep");
    PrintRatios(medians, "ScriptedStep", "ScriptedStepAsBefore");
    return 0;
}
