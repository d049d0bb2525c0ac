// A fixture for trap tests: the sample world on the sample level (so traps get their element
// prefabs), on a script host of the test's own whose trap functions note their runs and wait
// one step, with units that stand idle; helpers to spawn units and walk them across cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/NavMap.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"

namespace TrapTest
{
class CTrapTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartScripts(m_lua, m_user));
        ASSERT_EQ(luaL_dostring(m_lua.GetState(), kScript), 0);
        InitWorld();
        ASSERT_EQ(World().GetLocalDungeonIndex(), 1);
    }
    void TearDown() override
    {
        m_pSession->Clear();
        m_host.SetScripts(nullptr);
    }

    Gnar::CNavMap& Grid(int8_t dungeon = 1) { return *World().GetDungeon(dungeon)->GetGrid(); }
    int32_t Index(int32_t x, int32_t y, int8_t dungeon = 1) const
    {
        return x + y * m_pSession->GetDungeon(dungeon)->GetGrid()->GetWidth();
    }
    Gnar::CActorCharacter* Spawn(int8_t parent, int8_t dungeon, int32_t cell)
    {
        Gnar::CActorCharacter* unit = World().SpawnCharacter(parent, cell, "Imp.character", dungeon, 0, 0);
        EXPECT_NE(unit, nullptr);
        return unit;
    }
    // Moves the unit onto the cell (its cell changes as a walk would change it).
    void MoveTo(Gnar::CActorCharacter& unit, int32_t cell)
    {
        const Gnar::CNavMap& grid = *World().GetDungeon(unit.GetCurrentDungeon())->GetGrid();
        unit.SetPosition(grid.GetCellPosition(grid.GetCells()[cell]), true);
    }
    // How many times the log says a unit stepped on a trap since the last call.
    int TakeTriggers()
    {
        int count = 0;
        for (const std::string& line : m_log.Lines())
            count += line.find("stepped on trap") != std::string::npos;
        const int taken = count - m_iTriggersSeen;
        m_iTriggersSeen = count;
        return taken;
    }
    // What the trap functions noted since the last call: "name:trap:dungeon:victim" by commas.
    std::string TakeRuns()
    {
        lua_State* L = m_lua.GetState();
        lua_getglobal(L, "RunsText");
        lua_pcall(L, 0, 1, 0);
        const char* text = lua_tostring(L, -1);
        std::string taken = text ? text : "";
        lua_settop(L, 0);
        luaL_dostring(L, "Runs = {}");
        return taken;
    }

    static constexpr const char* kScript = R"(
Runs = {}
function RunsText() return table.concat(Runs, ",") end
local function Note(name, trap, dungeon, victim)
    table.insert(Runs, name .. ":" .. trap .. ":" .. dungeon .. ":" .. victim)
    LuaWait()
    table.insert(Runs, "end:" .. trap)
end
function TrapSpikes(t, d, v) Note("TrapSpikes", t, d, v) end
function TrapFlameWall(t, d, v) Note("TrapFlameWall", t, d, v) end
function TrapDoubleWall(t, d, v) Note("TrapDoubleWall", t, d, v) end
function TrapSnare(t, d, v) Note("TrapSnare", t, d, v) end
function SkillMoveAlways(id) while true do coroutine.yield() end end
function SkillMoveAlwaysCancel(id) end
function AIWorker(id) while true do coroutine.yield() end end
function AIWorkerCancel(id) end
)";

    TestSupport::CTempFolder m_user{"TrapTest"};
    Gnar::CLuaManager m_lua;
    Gnar::CLuaManager::CScopedCurrent m_current{&m_lua};
    int m_iTriggersSeen = 0;
};
} // namespace TrapTest
