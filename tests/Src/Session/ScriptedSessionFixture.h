// A game-world fixture on a script host of the test's own: the test hands it the script its
// world runs (stand-ins for the sample scripts that record what ran), then the world is set up.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Src/Lua/LuaManager.h"
#include "Src/Session/SessionFixture.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"

namespace SessionTest
{
class CScriptedSessionTest : public CSessionTest
{
protected:
    // Starts the script host with the test's own functions, runs the script on it and sets the
    // world up.
    void StartWorld(const char* script, std::initializer_list<luaL_Reg> functions = {})
    {
        ASSERT_NO_FATAL_FAILURE(StartScripts(m_lua, m_user));
        for (const luaL_Reg& function : functions)
            lua_register(m_lua.GetState(), function.name, function.func);
        ASSERT_EQ(luaL_dostring(m_lua.GetState(), script), 0);
        InitWorld();
    }
    // Starts the world on the recording script, then the test's own: Record(text) keeps a text,
    // Got() takes what was kept; units stand idle in their moves.
    void StartRecordingWorld(const std::string& script, std::initializer_list<luaL_Reg> functions = {})
    {
        StartWorld((std::string(kRecording) + script).c_str(), functions);
    }
    // What the scripts recorded since the last time, joined by commas.
    std::string Got() { return TakeText("GotText", "Got = {}"); }
    void TearDown() override
    {
        m_pSession->Clear();
        m_host.SetScripts(nullptr);
    }
    // The text the global function returns; then the reset chunk runs.
    std::string TakeText(const char* function, const char* reset)
    {
        lua_State* L = m_lua.GetState();
        lua_getglobal(L, function);
        lua_pcall(L, 0, 1, 0);
        const char* text = lua_tostring(L, -1);
        std::string taken = text ? text : "";
        lua_settop(L, 0);
        luaL_dostring(L, reset);
        return taken;
    }

    static constexpr const char* kRecording = R"(
Got = {}
function Record(text) table.insert(Got, text) end
function GotText() return table.concat(Got, ",") end
function SkillMoveAlways(id) while true do coroutine.yield() end end
function SkillMoveAlwaysCancel(id) end
)";

    // AI functions of every kind of unit that idle for ever.
    static constexpr const char* kIdleAI = R"(
for _, name in ipairs({"AIWorker", "AIMonster", "AIHero"}) do
    _G[name] = function(id) while true do coroutine.yield() end end
    _G[name .. "Cancel"] = function(id) end
end
)";

    TestSupport::CTempFolder m_user{"ScriptedSessionTest"};
    Gnar::CLuaManager m_lua;
    Gnar::CLuaManager::CScopedCurrent m_current{&m_lua};
};
} // namespace SessionTest
