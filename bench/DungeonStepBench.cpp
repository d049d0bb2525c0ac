// One dungeon's step with 50, 200 and 500 imps of the sample sheets standing close together (the
// push records of the pairs built, resolved four at a time and applied, the units moved), beside
// a plain scalar loop over every pair that computes the same pushes straight from the positions.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchSampleSheets.h"
#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"

namespace
{
// One player dungeon whose open floor holds the units on a square of cells, a few per cell.
struct SDungeon
{
    explicit SDungeon(int units) : session(host)
    {
        auto* info = new Gnar::CDataSheet_DungeonInfo();
        scenario.Dungeons.Append(info);
        session.Init(&scenario, 0, false);
        dungeon = session.GetDungeon(1);
        Gnar::CNavMap& grid = *dungeon->GetGrid();
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
            grid.GetCells()[i].m_uFlags = Gnar::Navigable;
        for (int i = 0; i < units; ++i)
            session.SpawnCharacter(1, grid.GetCellIndex(*grid.GetCellAt(4 + i % 12, 4 + (i / 12) % 12)),
                                   "Imp.character", 1, 0, 0);
        unitsMade = session.GetCharacters().Count() - 1;
    }
    CSheetBenchHost host{1};
    Gnar::CDataSheet_Scenario scenario;
    Gnar::CActorSession session;
    Gnar::CActorDungeon* dungeon = nullptr;
    int unitsMade = 0;
};

void DungeonStep(benchmark::State& state)
{
    SDungeon world(static_cast<int>(state.range(0)));
    if (world.unitsMade != state.range(0))
    {
        state.SkipWithError("the units were not made");
        return;
    }
    for (auto _ : state)
        world.dungeon->Step(50.0f);
    benchmark::DoNotOptimize(world.host.GetSums().m_aiValues[Gnar::NetSyncCrcs::SYNC_CRC]);
}
BENCHMARK(DungeonStep)->Arg(50)->Arg(200)->Arg(500);

// The same pushes over the same units without records, characters or a grid: positions in two
// arrays, every pair's push added on the spot, every unit moved by its push.
void PlainPairLoop(benchmark::State& state)
{
    SDungeon world(static_cast<int>(state.range(0)));
    std::vector<int64_t> x;
    std::vector<int64_t> y;
    for (int slot = 1; slot < world.session.GetCharacters().Count(); ++slot)
    {
        x.push_back(world.session.GetCharacters()[slot]->GetPosition().x);
        y.push_back(world.session.GetCharacters()[slot]->GetPosition().y);
    }
    const size_t n = x.size();
    std::vector<float> px(n);
    std::vector<float> py(n);
    auto snap = [](float v) { return Common::FixedVector3::ToWorld(Common::FixedVector3::FromWorld(v)); };
    for (auto _ : state)
    {
        std::fill(px.begin(), px.end(), 0.0f);
        std::fill(py.begin(), py.end(), 0.0f);
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
            {
                const float dx = Common::FixedVector3::ToWorld(x[b] - x[a]);
                const float dy = Common::FixedVector3::ToWorld(y[b] - y[a]);
                const float length = std::sqrt(dx * dx + dy * dy);
                const float nx = length > 0.0f ? dx / length : 1.0f;
                const float ny = length > 0.0f ? dy / length : 0.0f;
                const float ox = snap(dx + 10.0f * ny);
                const float oy = snap(dy - 10.0f * nx);
                const float d = std::sqrt(ox * ox + oy * oy);
                if (!(d > 0.0f))
                    continue;
                const float overlap = 100.0f - std::min(d, 100.0f);
                const float pushX = ox / d * 3.0f * overlap;
                const float pushY = oy / d * 3.0f * overlap;
                px[a] -= pushX;
                py[a] -= pushY;
                px[b] += pushX;
                py[b] += pushY;
            }
        for (size_t i = 0; i < n; ++i)
        {
            x[i] += Common::FixedVector3::FromWorld(px[i] * 0.05f);
            y[i] += Common::FixedVector3::FromWorld(py[i] * 0.05f);
        }
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(PlainPairLoop)->Arg(50)->Arg(200)->Arg(500);
} // namespace

BENCHMARK_MAIN();
