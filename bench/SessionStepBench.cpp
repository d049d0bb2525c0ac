// The game world's step with 4 dungeons and 100, 500 or 2,000 units made from the sample
// sheets, beside stepping the same objects in a plain loop; and finding a unit by id through the
// world beside a plain scan of the same units and a std::map lookup. The argument of each
// benchmark is the number of units.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSampleSheets.h"
#include "BenchSessionHost.h"
#include "Common/Random.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/GameNotice.h"
#include "Src/Net/NetSyncCrcs.h"
#include "tools/sheets/SheetDatabases.h"

namespace
{
constexpr int kPlayers = 3;

// The world sizes every benchmark runs at, so growth can be read from one run.
void UnitCounts(benchmark::internal::Benchmark* benchmark)
{
    for (const int64_t units : {100, 500, 2000})
        benchmark->Arg(units);
}

// A world of the central zone, three player dungeons and that many units spread over them: a
// worker, a monster and a hero in turn.
struct SWorld
{
    explicit SWorld(int64_t characters) : session(host)
    {
        for (int i = 0; i < kPlayers; ++i)
        {
            auto* info = new Gnar::CDataSheet_DungeonInfo();
            info->PositionX = 3000 * (i + 1);
            scenario.Dungeons.Append(info);
        }
        session.Init(&scenario, 0, false);
        const char* const sheets[] = {"Imp.character", "Warrior.character", "Archer.character"};
        for (int i = 0; i < characters; ++i)
            session.SpawnCharacter(static_cast<int8_t>(1 + i % kPlayers), i % 400, sheets[i / kPlayers % 3],
                                   static_cast<int8_t>(1 + i % kPlayers), i % 4, 1);
    }
    CSheetBenchHost host{kPlayers};
    Gnar::CDataSheet_Scenario scenario;
    Gnar::CActorSession session;
};

void WorldStep(benchmark::State& state)
{
    SWorld world(state.range(0));
    for (auto _ : state)
        world.session.Step(50.0f);
    benchmark::DoNotOptimize(world.host.GetSums().m_aiValues[Gnar::NetSyncCrcs::SYNC_CRC]);
}
BENCHMARK(WorldStep)->Apply(UnitCounts);

// The same units and dungeons stepped directly: what the world's own bookkeeping adds.
void PlainObjectLoop(benchmark::State& state)
{
    SWorld world(state.range(0));
    const auto& characters = world.session.GetCharacters();
    const auto& dungeons = world.session.GetDungeons();
    for (auto _ : state)
    {
        for (int slot = 1; slot < characters.Count(); ++slot)
            characters[slot]->Update(50.0f);
        for (int i = 0; i < dungeons.Count(); ++i)
            dungeons[i]->Step(50.0f);
    }
    benchmark::DoNotOptimize(world.host.GetSums().m_aiValues[Gnar::NetSyncCrcs::SYNC_CRC]);
}
BENCHMARK(PlainObjectLoop)->Apply(UnitCounts);

// Ids to look up: every unit's id in a shuffled order drawn once.
std::vector<uint16_t> LookupOrder(const Gnar::CActorSession& session)
{
    std::vector<uint16_t> ids;
    for (int slot = 1; slot < session.GetCharacters().Count(); ++slot)
        ids.push_back(session.GetCharacters()[slot]->GetId());
    Common::CRandom random;
    random.Seed(7);
    for (size_t i = ids.size() - 1; i > 0; --i)
        std::swap(ids[i], ids[random.Rand32Range(static_cast<uint32_t>(i), 0)]);
    return ids;
}

void LookupThroughWorld(benchmark::State& state)
{
    SWorld world(state.range(0));
    const std::vector<uint16_t> ids = LookupOrder(world.session);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(world.session.GetCharacterById(ids[next]));
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
BENCHMARK(LookupThroughWorld)->Apply(UnitCounts);

void LookupByScan(benchmark::State& state)
{
    SWorld world(state.range(0));
    const std::vector<uint16_t> ids = LookupOrder(world.session);
    const auto& characters = world.session.GetCharacters();
    size_t next = 0;
    for (auto _ : state)
    {
        Gnar::CActorCharacter* found = nullptr;
        for (int slot = 1; slot < characters.Count(); ++slot)
            if (characters[slot]->GetId() == ids[next])
            {
                found = characters[slot];
                break;
            }
        benchmark::DoNotOptimize(found);
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
BENCHMARK(LookupByScan)->Apply(UnitCounts);

void LookupInStdMap(benchmark::State& state)
{
    SWorld world(state.range(0));
    const std::vector<uint16_t> ids = LookupOrder(world.session);
    std::map<uint16_t, Gnar::CActorCharacter*> map;
    for (int slot = 1; slot < world.session.GetCharacters().Count(); ++slot)
        map[world.session.GetCharacters()[slot]->GetId()] = world.session.GetCharacters()[slot];
    size_t next = 0;
    for (auto _ : state)
    {
        const auto found = map.find(ids[next]);
        benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
BENCHMARK(LookupInStdMap)->Apply(UnitCounts);
} // namespace

BENCHMARK_MAIN();
