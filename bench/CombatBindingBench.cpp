// A warrior's blows at an imp of the other side as the sample attack script deals them: the hit
// test, then the attack, 1000 times from a Lua loop through dkTestMiss and dkApplyAttack, beside
// the same rolls and CCombatStats::ReceiveAttack called from C++. The ratio of the two is what
// the script functions cost.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSampleSheets.h"
#include "BenchSessionHost.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "lauxlib.h"

namespace
{
constexpr int kBlows = 1000;
// A blow of 1 that the imp's armour takes down to nothing: its health never runs out.
constexpr int32_t kDamage = 1;

// Two players; a warrior of the first and an imp of the second side by side in dungeon 1, and
// a script host whose functions reach that world.
struct SBlows
{
    SBlows() : session(host)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* info = new Gnar::CDataSheet_DungeonInfo();
            info->PositionX = 3000 * (i + 1);
            scenario.Dungeons.Append(info);
        }
        session.Init(&scenario, 0, false);
        attacker = session.SpawnCharacter(1, 10, "Warrior.character", 1, 0, 1);
        target = session.SpawnCharacter(2, 11, "Imp.character", 1, 0, 1);
        lua.SetRandom(&host.GetRandom());
        lua.StartLua("");
        context.Attach(&lua);
    }
    CSheetBenchHost host{2};
    Gnar::CDataSheet_Scenario scenario;
    Gnar::CActorSession session;
    Gnar::CActorCharacter* attacker = nullptr;
    Gnar::CActorCharacter* target = nullptr;
    Gnar::CLuaManager lua;
    Gnar::CLuaBindingContext context{session};
};

void BlowsFromLua(benchmark::State& state)
{
    SBlows blows;
    if (!blows.attacker || !blows.target)
    {
        state.SkipWithError("the units were not made");
        return;
    }
    lua_State* L = blows.lua.GetState();
    const std::string a = std::to_string(blows.attacker->GetId());
    const std::string t = std::to_string(blows.target->GetId());
    const std::string loop = "for i = 1, " + std::to_string(kBlows) + " do if not dkTestMiss(" + a +
                             ") then dkApplyAttack(" + a + ", " + t + ", " + std::to_string(kDamage) +
                             ", 1, false) end end";
    if (luaL_loadstring(L, loop.c_str()) != 0)
    {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = lua_gettop(L);
    for (auto _ : state)
    {
        lua_pushvalue(L, chunk);
        lua_call(L, 0, 0);
    }
    benchmark::DoNotOptimize(blows.target->GetHealth());
    state.SetItemsProcessed(state.iterations() * kBlows);
}
BENCHMARK(BlowsFromLua);

void BlowsFromCpp(benchmark::State& state)
{
    SBlows blows;
    if (!blows.attacker || !blows.target)
    {
        state.SkipWithError("the units were not made");
        return;
    }
    Gnar::CCombatStats& attacker = *blows.attacker->GetCombatStats();
    Gnar::CCombatStats& target = *blows.target->GetCombatStats();
    for (auto _ : state)
        for (int i = 0; i < kBlows; ++i)
            if (!attacker.TestMiss())
                target.ReceiveAttack(Gnar::EDamageType::Physical, kDamage, false, blows.attacker);
    benchmark::DoNotOptimize(blows.target->GetHealth());
    state.SetItemsProcessed(state.iterations() * kBlows);
}
BENCHMARK(BlowsFromCpp);
} // namespace

BENCHMARK_MAIN();
