// Helpers of the script host tests: a working folder with the compiled fixture scripts and a
// user folder, and a script host that also registers a few test functions at start-up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"

namespace LuaTest
{
// What the test functions were told, in order.
inline std::vector<std::string>& Output()
{
    static std::vector<std::string> s_output;
    return s_output;
}

inline Gnar::CLuaCoroutine* Caller(lua_State* L)
{
    Gnar::CLuaCoroutine* record = Gnar::CLuaManager::GetInstance()->FindCoroutine(L);
    if (!record)
        luaL_error(L, "not called from a registered coroutine");
    return record;
}

// Emit(text): records the text.
inline int Emit(lua_State* L)
{
    Output().emplace_back(luaL_checkstring(L, 1));
    return 0;
}

// Wait(seconds): sets the caller's wait timer and yields.
inline int Wait(lua_State* L)
{
    Caller(L)->SetWaitTimer(static_cast<float>(luaL_checknumber(L, 1)));
    return lua_yield(L, 0);
}

// StartChild(name, ...): starts a child of the caller; its id.
inline int StartChild(lua_State* L)
{
    lua_pushnumber(L, Caller(L)->StartNewThread(luaL_checkstring(L, 1), L));
    return 1;
}

// SetSequential(flag)
inline int SetSequential(lua_State* L)
{
    Caller(L)->SetSequential(lua_toboolean(L, 1) != 0);
    return 0;
}

// ReturnToParent(...): up to five integers handed to the parent when the caller ends.
inline int ReturnToParent(lua_State* L)
{
    int32_t values[Gnar::CLuaCoroutine::kMaxValues] = {};
    const int count =
        lua_gettop(L) < Gnar::CLuaCoroutine::kMaxValues ? lua_gettop(L) : Gnar::CLuaCoroutine::kMaxValues;
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<int32_t>(lua_tointeger(L, i + 1));
    Caller(L)->SetResultsForParent(count, values);
    return 0;
}

// ClearSelf(): clears the caller's record while it runs.
inline int ClearSelf(lua_State* L)
{
    Caller(L)->Clear();
    return 0;
}

class CTestLuaManager : public Gnar::CLuaManager
{
protected:
    void RegisterBindings() override
    {
        CLuaManager::RegisterBindings();
        const luaL_Reg functions[] = {{"Emit", Emit},
                                      {"Wait", Wait},
                                      {"StartChild", StartChild},
                                      {"SetSequential", SetSequential},
                                      {"ReturnToParent", ReturnToParent},
                                      {"ClearSelf", ClearSelf}};
        for (const luaL_Reg& function : functions)
            lua_register(GetState(), function.name, function.func);
    }
};

// A working folder holding data/lua/... with the compiled fixtures, entered while it lives,
// and the user folder "user" with its Lua/Init.lua.
class CScriptFolder
{
public:
    explicit CScriptFolder(const std::string& initScript = "Order = (Order or \"\") .. \"I\"\n")
    {
        std::filesystem::copy(std::string(VORLUND_BINARY_DIR) + "/fixtures/lua/data", m_folder / "data",
                              std::filesystem::copy_options::recursive);
        TestSupport::WriteFile(m_folder / "user/Lua/Init.lua", initScript);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        Output().clear();
    }
    ~CScriptFolder() { std::filesystem::current_path(m_previous); }
    CScriptFolder(const CScriptFolder&) = delete;
    CScriptFolder& operator=(const CScriptFolder&) = delete;

    std::string Path(const std::string& relative) const { return m_folder / relative; }
    std::string UserFolder() const { return m_folder / "user"; }

private:
    TestSupport::CTempFolder m_folder;
    std::filesystem::path m_previous;
};

using Bytes = std::vector<uint8_t>;

// The bytes of a root object (and every record it owns) as a save writes them.
template <typename Root> Bytes WriteRoot(Root& root)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    EXPECT_TRUE(manager.SerializeRoot(root, &stream));
    stream.SwitchToReading();
    Bytes bytes(static_cast<size_t>(stream.GetSize()));
    EXPECT_EQ(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), static_cast<int>(bytes.size()));
    return bytes;
}

// Reads a root object from its bytes; false when they are refused.
template <typename Root> bool ReadRoot(Root& root, Bytes bytes)
{
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false,
                                               true);
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(root, &stream);
}

// How many lines of the log hold the text.
inline size_t LinesWith(const Common::CLogCapture& log, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : log.Lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Runs the compiled sample script of the data folder, "Skills/SkillBuild" for example; the
// error text, empty when it ran.
inline std::string RunDataScript(lua_State* L, const std::string& name)
{
    const std::string path = std::string(VORLUND_BINARY_DIR) + "/data/lua/" + name + ".luac";
    if (luaL_dofile(L, path.c_str()) == 0)
        return "";
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
}

// The sample scripts every unit runs from its creation on: its AI, its moves and death, the
// orders and the attack its AI starts, and the blows of that attack.
inline constexpr const char* kUnitScripts[] = {"AI/AICharacters", "AI/CharacterOrders",
                                               "Combat/MonsterAttack", "Skills/SkillAttack",
                                               "Skills/SkillMoveAlways"};

// Evaluates a Lua expression in the state and returns tostring of it.
inline std::string Eval(lua_State* L, const std::string& expression)
{
    const std::string code = "return tostring(" + expression + ")";
    if (luaL_dostring(L, code.c_str()) != 0)
    {
        std::string error = std::string("error: ") + lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
}
} // namespace LuaTest
