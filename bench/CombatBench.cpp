// A fight of 200 units made from the sample sheets in one player dungeon: one step of the world
// in which every unit reads its combat values and attacks a neighbour; and the targets of a
// 400-unit aura of every unit, found by the grid's zone walk beside a brute-force distance scan
// over all units of the dungeon.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSampleSheets.h"
#include "BenchSessionHost.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterDistance.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"
#include "tools/sheets/SheetDatabases.h"

namespace
{
constexpr int kUnits = 200;
constexpr float kAuraRadius = 400.0f;

// Two players; dungeon 1 holds the units of both on its first 100 cells, a warrior of one side
// and an imp of the other in turn.
struct SFight
{
    SFight() : session(host)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* info = new Gnar::CDataSheet_DungeonInfo();
            info->PositionX = 3000 * (i + 1);
            scenario.Dungeons.Append(info);
        }
        session.Init(&scenario, 0, false);
        for (int i = 0; i < kUnits; ++i)
            session.SpawnCharacter(static_cast<int8_t>(1 + i % 2), i % 100,
                                   i % 2 ? "Imp.character" : "Warrior.character", 1, 0, 1);
    }
    // Each unit reads its values and attacks the next unit of the other side.
    void Fight()
    {
        const auto& units = session.GetCharacters();
        for (int slot = 1; slot + 1 < units.Count(); ++slot)
        {
            Gnar::CCombatStats& stats = *units[slot]->GetCombatStats();
            const int32_t damage = stats.GetDamage(Gnar::EDamageType::Physical);
            benchmark::DoNotOptimize(stats.GetPrecision() + stats.GetCriticalChance() +
                                     stats.GetSpeedModifier() +
                                     stats.GetDamageTakenPercent(Gnar::EDamageType::Physical));
            units[slot + 1]->GetCombatStats()->ReceiveAttack(Gnar::EDamageType::Physical, damage / 10,
                                                             stats.TestCritic(), units[slot]);
        }
    }
    CSheetBenchHost host{2};
    Gnar::CDataSheet_Scenario scenario;
    Gnar::CActorSession session;
};

void FightingStep(benchmark::State& state)
{
    SFight fight;
    for (auto _ : state)
    {
        fight.Fight();
        fight.session.Step(50.0f);
    }
    benchmark::DoNotOptimize(fight.host.GetSums().m_aiValues[Gnar::NetSyncCrcs::SYNC_COMBAT_STATS]);
}
BENCHMARK(FightingStep);

void AuraTargetsByZoneWalk(benchmark::State& state)
{
    SFight fight;
    Gnar::CNavMap* grid = fight.session.GetCharacters()[1]->GetGrid();
    Common::TArray<Gnar::CActorCharacter*> around;
    for (auto _ : state)
    {
        size_t found = 0;
        for (int slot = 1; slot < fight.session.GetCharacters().Count(); ++slot)
        {
            around.RemoveAll();
            grid->GetCharactersInRangeOf(fight.session.GetCharacters()[slot], kAuraRadius, around);
            found += size_t(around.Count());
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(AuraTargetsByZoneWalk);

void AuraTargetsByDistanceScan(benchmark::State& state)
{
    SFight fight;
    const auto& units = fight.session.GetCharacters();
    Common::TArray<Gnar::CActorCharacter*> around;
    for (auto _ : state)
    {
        size_t found = 0;
        for (int slot = 1; slot < units.Count(); ++slot)
        {
            around.RemoveAll();
            for (int other = 1; other < units.Count(); ++other)
                if (units[other]->GetDungeon() == units[slot]->GetDungeon() &&
                    Gnar::GetCharacterDistance(*units[slot], *units[other]) <= kAuraRadius)
                    around.Add(units[other]);
            found += size_t(around.Count());
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(AuraTargetsByDistanceScan);
} // namespace

BENCHMARK_MAIN();
