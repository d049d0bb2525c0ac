// The recording dungeon scripts of the dungeon tests: a script host started on the compiled
// fixtures, copied into the data folder the sheets already use, with "DungeonRecorder" loaded.
// Its functions append one line per call to the script table Recorded. Given a test host, it is
// that world's script host while it lives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Src/Lua/LuaTestSupport.h"
#include "Src/Session/SessionTestHost.h"

namespace DungeonTest
{
class CDungeonScripts
{
public:
    // dataFolder: the folder the data paths resolve in (the sheet fixture's "data").
    explicit CDungeonScripts(const std::string& dataFolder, SessionTest::CTestHost* host = nullptr)
        : m_pHost(host)
    {
        std::filesystem::path data(dataFolder);
        if (!data.has_filename())
            data = data.parent_path();
        std::filesystem::copy(std::string(VORLUND_BINARY_DIR) + "/fixtures/lua/data/lua", data / "lua",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(data.parent_path());
        EXPECT_TRUE(m_lua.StartLua((data.parent_path() / "user").string().c_str()));
        EXPECT_TRUE(m_lua.LoadFile("lua\\Dungeon\\DungeonRecorder.luac", nullptr, true));
        if (m_pHost)
            m_pHost->SetScripts(&m_lua);
    }
    ~CDungeonScripts()
    {
        if (m_pHost)
            m_pHost->SetScripts(nullptr);
        std::filesystem::current_path(m_previous);
    }
    CDungeonScripts(const CDungeonScripts&) = delete;
    CDungeonScripts& operator=(const CDungeonScripts&) = delete;

    Gnar::CLuaManager& Lua() { return m_lua; }
    // The recorded lines joined by "; ".
    std::string Recorded() { return LuaTest::Eval(m_lua.GetState(), "table.concat(Recorded, '; ')"); }
    int Count(const std::string& prefix)
    {
        return std::stoi(LuaTest::Eval(m_lua.GetState(), "CountRecorded('" + prefix + "')"));
    }
    void ClearRecorded() { EXPECT_EQ(luaL_dostring(m_lua.GetState(), "Recorded = {}"), 0); }

private:
    SessionTest::CTestHost* m_pHost = nullptr; // not owned
    LuaTest::CTestLuaManager m_lua;
    std::filesystem::path m_previous;
};
} // namespace DungeonTest
