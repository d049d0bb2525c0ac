// The characters around a cell: the script function dkGetCharactersInRange among 200 characters of
// one dungeon on a 128 x 128 grid of 64 zones (16 x 16 cells each), which walks the zones around
// the cell and keeps the characters within range, beside a C function called the same way that
// scans every character of the world by its distance to the cell. Both answer a new table of ids.
// links: Src SheetTool
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "BenchLuaCall.h"
#include "BenchSampleSheets.h"
#include "BenchSessionHost.h"
#include "BenchZoneWorld.h"
#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "lauxlib.h"

namespace
{
constexpr int kSide = 128;
constexpr int kZoneSide = 16;
constexpr int kCharacters = 200;
constexpr int kRange = 1600;

struct SCharacterField;
SCharacterField* g_pField = nullptr;

// One player dungeon of open floor in square zones, each its side neighbours' neighbour, with
// the characters on cells drawn once; the query stands in the middle.
struct SCharacterField : SZoneBenchWorld
{
    SCharacterField() : SZoneBenchWorld(kSide, kZoneSide)
    {
        std::mt19937 random{7};
        for (int i = 0; i < kCharacters; ++i)
            session.SpawnCharacter(1, int32_t(random() % uint32_t(kSide * kSide)), "Imp.character", 1, 0, 0);
        StartScripts();
        g_pField = this;
    }
    ~SCharacterField() { g_pField = nullptr; }
};

// (dungeon, cell, range): the ids of the world's characters within range of the cell's centre.
int CharactersByDistance(lua_State* L)
{
    const Gnar::CNavMap& grid = *g_pField->dungeon->GetGrid();
    const Gnar::CNavCell& from = *grid.GetCell(int32_t(lua_tointeger(L, 2)));
    const Common::FixedVector3 centre = grid.GetCellPosition(from);
    const float range = float(lua_tonumber(L, 3));
    lua_newtable(L);
    int kept = 0;
    for (const Gnar::CActorCharacter* character : g_pField->session.GetCharacters())
    {
        if (!character)
            continue;
        const Common::FixedVector3 difference = character->GetPosition().Subtract(centre);
        const float dx = Common::FixedVector3::ToWorld(difference.x);
        const float dy = Common::FixedVector3::ToWorld(difference.y);
        if (std::sqrt(dx * dx + dy * dy) <= range)
        {
            lua_pushinteger(L, character->GetId());
            lua_rawseti(L, -2, ++kept);
        }
    }
    return 1;
}

void Run(benchmark::State& state, const char* function)
{
    SCharacterField field;
    lua_State* L = field.lua.GetState();
    lua_register(L, "CharactersByDistance", CharactersByDistance);
    const std::string call = std::string("return #") + function + "(1, " + std::to_string(field.query) +
                             ", " + std::to_string(kRange) + ")";
    RunCountingChunk(state, L, call, kCharacters);
}

void BM_CharactersInRange(benchmark::State& state)
{
    Run(state, "dkGetCharactersInRange");
}
BENCHMARK(BM_CharactersInRange);

void BM_CharactersByDistance(benchmark::State& state)
{
    Run(state, "CharactersByDistance");
}
BENCHMARK(BM_CharactersByDistance);
} // namespace

BENCHMARK_MAIN();
