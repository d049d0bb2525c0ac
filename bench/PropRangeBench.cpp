// The props around a cell: the script function dkGetPropsInRange over 200 crates of one dungeon
// on a 128 x 128 grid of 64 zones (16 x 16 cells each), which tests each prop's activity, its cell
// distance and the zone path to it, beside a C function called the same way that keeps the same
// props by their cell distance alone. Both answer a new table of ids.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "BenchLuaCall.h"
#include "BenchSampleSheets.h"
#include "BenchSessionHost.h"
#include "BenchZoneWorld.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/CellDistance.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "lauxlib.h"

namespace
{
constexpr int kSide = 128;
constexpr int kZoneSide = 16;
constexpr int kProps = 200;
constexpr int kRange = 1600;

struct SPropField;
SPropField* g_pField = nullptr;

// One player dungeon of open floor in square zones, each its side neighbours' neighbour, with
// the crates on cells drawn once; the query stands in the middle.
struct SPropField : SZoneBenchWorld
{
    SPropField() : SZoneBenchWorld(kSide, kZoneSide)
    {
        std::mt19937 random{7};
        for (int i = 0; i < kProps; ++i)
            dungeon->CreateProp("Crate", int32_t(random() % uint32_t(kSide * kSide)), 0);
        StartScripts();
        g_pField = this;
    }
    ~SPropField() { g_pField = nullptr; }
};

// (dungeon, cell, range): the ids of the dungeon's props within range of the cell, by their
// cell distance alone.
int PropsByDistance(lua_State* L)
{
    const Gnar::CNavMap& grid = *g_pField->dungeon->GetGrid();
    const Gnar::CNavCell& from = *grid.GetCell(int32_t(lua_tointeger(L, 2)));
    const float range = float(lua_tonumber(L, 3));
    lua_newtable(L);
    int kept = 0;
    for (const Gnar::CDungeonProps* prop : g_pField->dungeon->GetProps())
        if (Gnar::GetCellDistance(*grid.GetCell(prop->GetCell()), from) <= range)
        {
            lua_pushinteger(L, prop->GetId());
            lua_rawseti(L, -2, ++kept);
        }
    return 1;
}

void Run(benchmark::State& state, const char* function)
{
    SPropField field;
    lua_State* L = field.lua.GetState();
    lua_register(L, "PropsByDistance", PropsByDistance);
    const std::string call = std::string("return #") + function + "(1, " + std::to_string(field.query) +
                             ", " + std::to_string(kRange) + (function[0] == 'd' ? ", false)" : ")");
    RunCountingChunk(state, L, call, kProps);
}

void BM_PropsInRange(benchmark::State& state)
{
    Run(state, "dkGetPropsInRange");
}
BENCHMARK(BM_PropsInRange);

void BM_PropsByCellDistance(benchmark::State& state)
{
    Run(state, "PropsByDistance");
}
BENCHMARK(BM_PropsByCellDistance);
} // namespace

BENCHMARK_MAIN();
