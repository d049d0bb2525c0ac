// A script host whose functions reach the room-build fixture's world. A test that lets the
// world's units run their scripts (AI, move, actions) hands them the same host, on the sample
// scripts of the data folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Request/RoomBuildFixture.h"
#include "lauxlib.h"

namespace LuaTest
{
class CLuaWorldTest : public BuildTest::CRoomBuildTest
{
protected:
    void SetUp() override
    {
        CRoomBuildTest::SetUp();
        ::testing::internal::CaptureStderr();
        m_lua.StartLua("");
        ::testing::internal::GetCapturedStderr();
        m_pContext = std::make_unique<Gnar::CLuaBindingContext>(World());
        m_pContext->Attach(&m_lua);
        SetGrid(LeftBlockGrid());
    }
    void TearDown() override
    {
        // Units end their scripts on the host before it stops being the world's.
        if (m_host.GetScripts())
        {
            World().Clear();
            m_host.SetScripts(nullptr);
        }
        m_pContext.reset();
        CRoomBuildTest::TearDown();
    }

    // The world's units run their scripts on the host, which loads the sample scripts of the
    // data folder that units start with.
    void RunUnitScripts()
    {
        for (const char* script : kUnitScripts)
            LoadDataScript(script);
        m_host.SetScripts(&m_lua);
    }
    // A compiled sample script, "Skills/SkillBuild" for example.
    void LoadDataScript(const char* name) { ASSERT_EQ(RunDataScript(m_lua.GetState(), name), ""); }

    // The grid becomes open floor of side x side cells.
    void SetOpenGrid(int side)
    {
        std::string open;
        for (int y = 0; y < side; ++y)
            open += std::string(size_t(side), '.') + "\n";
        SetGrid(open);
    }
    std::string Lua(const std::string& expression) { return Eval(m_lua.GetState(), expression); }
    void Run(const std::string& code)
    {
        ASSERT_EQ(luaL_dostring(m_lua.GetState(), code.c_str()), 0) << lua_tostring(m_lua.GetState(), -1);
    }
    // Defines J(...), the values joined by commas as tostring shows them, and T(t), an array's
    // values joined so: a call's several results read as one text.
    void DefineJoin()
    {
        Run("function J(...) local t = {...} for i = 1, select('#', ...) do t[i] = tostring(t[i]) end "
            "return table.concat(t, ',') end "
            "function T(t) return J(unpack(t)) end");
    }
    // The expression with its "%d" replaced by the value.
    std::string Call(const std::string& format, int32_t value)
    {
        const size_t at = format.find("%d");
        return Lua(format.substr(0, at) + std::to_string(value) + format.substr(at + 2));
    }
    int32_t Index(int32_t x, int32_t y) { return Grid().GetCellIndex(*At(x, y)); }
    // An imp of the dungeon on the cell; its id.
    uint16_t Worker(int32_t x, int32_t y)
    {
        Gnar::CActorCharacter* worker =
            World().SpawnCharacter(kDungeon, Index(x, y), "Imp.character", kDungeon, 0, 0);
        EXPECT_NE(worker, nullptr);
        return worker ? worker->GetId() : 0;
    }
    // A unit of the sheet standing at (2, 6) of the dungeon, its parent given; the asserts empty.
    Gnar::CActorCharacter& SpawnAtTwoSix(const char* sheet, int8_t parent)
    {
        Gnar::CActorCharacter* unit = World().SpawnCharacter(parent, Index(2, 6), sheet, kDungeon, 0, 1);
        EXPECT_NE(unit, nullptr);
        m_asserts.Clear();
        return *unit;
    }
    Gnar::CActorPlayerDungeon& Dungeon() { return *World().GetPlayerDungeon(kDungeon); }

    Gnar::CLuaManager m_lua;
    std::unique_ptr<Gnar::CLuaBindingContext> m_pContext;
};
} // namespace LuaTest
