// The decisions of 200 units of both sides in one player dungeon, each with the Attack interest:
// every unit asks for its next decision (the grid's zone walk within its scan range, and a zone
// path to each enemy found), beside a plain distance scan over all units of the dungeon for the
// last enemy within the scan range.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include "BenchSampleSheets.h"
#include "BenchSessionHost.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterDistance.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Navigation/NavMap.h"

namespace
{
constexpr int kUnits = 200;

// Two players; dungeon 1 is open floor of one zone and holds the units of both sides on its
// first 100 cells, a warrior of one side and a knight of the other in turn.
struct SDungeon
{
    SDungeon() : session(host)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* info = new Gnar::CDataSheet_DungeonInfo();
            info->PositionX = 3000 * (i + 1);
            scenario.Dungeons.Append(info);
        }
        session.Init(&scenario, 0, false);
        Gnar::CNavMap& grid = *session.GetDungeon(1)->GetGrid();
        while (grid.GetZoneCount() < 2)
            grid.AddZone();
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
        {
            grid.GetCells()[i].m_uFlags = Gnar::Navigable;
            grid.SetCellZone(grid.GetCells()[i], 1);
        }
        for (int i = 0; i < kUnits; ++i)
        {
            Gnar::CActorCharacter* unit =
                session.SpawnCharacter(static_cast<int8_t>(1 + i % 2), i % 100,
                                       i % 2 ? "Knight.character" : "Warrior.character", 1, 0, 1);
            unit->AddInterest(Gnar::EInterest::Attack);
        }
    }
    CSheetBenchHost host{2};
    Gnar::CDataSheet_Scenario scenario;
    Gnar::CActorSession session;
};

void DecisionsOfTwoHundredUnits(benchmark::State& state)
{
    SDungeon dungeon;
    const auto& units = dungeon.session.GetCharacters();
    char name[Gnar::CActorCharacter::kDecisionNameSize];
    int32_t arguments[Gnar::CActorCharacter::kMaxDecisionArguments] = {};
    for (auto _ : state)
    {
        int32_t decided = 0;
        for (int slot = 1; slot < units.Count(); ++slot)
            decided += units[slot]->GetNextDecision(name, arguments);
        benchmark::DoNotOptimize(decided);
        benchmark::DoNotOptimize(arguments[0]);
    }
}
BENCHMARK(DecisionsOfTwoHundredUnits);

void EnemiesByDistanceScan(benchmark::State& state)
{
    SDungeon dungeon;
    const auto& units = dungeon.session.GetCharacters();
    for (auto _ : state)
    {
        int32_t found = 0;
        for (int slot = 1; slot < units.Count(); ++slot)
        {
            uint16_t enemy = 0;
            const Gnar::CActorCharacter& unit = *units[slot];
            for (int other = 1; other < units.Count(); ++other)
                if (units[other]->GetTeam() != unit.GetTeam() &&
                    units[other]->GetDungeon() == unit.GetDungeon() &&
                    Gnar::GetCharacterDistance(unit, *units[other]) <= unit.GetData().m_fScanRange)
                    enemy = units[other]->GetId();
            found += enemy != 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(EnemiesByDistanceScan);
} // namespace

BENCHMARK_MAIN();
