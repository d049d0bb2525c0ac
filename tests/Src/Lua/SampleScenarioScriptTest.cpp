// The sample scenario's script on a script host over the compiled sample scripts: the functions
// the world calls exist, and each player dungeon is given a storehouse, the Material for a paid
// room of the sample sheets and the rest of its start through the economy's script functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_RecipeScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_ScenarioCraft.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Support/LogCapture.h"
#include "lauxlib.h"

using namespace Gnar;

namespace
{
// What the stand-ins of the economy's script functions were called with.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

int Record(lua_State* L, const char* name)
{
    std::string call = std::string(name) + "(";
    for (int i = 1; i <= lua_gettop(L); ++i)
    {
        call += i > 1 ? "," : "";
        call += lua_isboolean(L, i) ? (lua_toboolean(L, i) ? "true" : "false") : lua_tostring(L, i);
    }
    Calls().push_back(call + ")");
    return 0;
}
constexpr const char* kEconomyFunctions[] = {"dkAlterStorehouses", "dkStoreItem",     "dkAlterMana",
                                             "dkAlterTechPoints",  "dkUnlockPackage", "dkAllowCraft",
                                             "dkAddPotion"};
// The stand-in of one economy function: it records its name and arguments.
template <size_t I> int Recorder(lua_State* L)
{
    return Record(L, kEconomyFunctions[I]);
}
template <size_t... I> void RegisterRecorders(lua_State* L, std::index_sequence<I...>)
{
    (lua_register(L, kEconomyFunctions[I], Recorder<I>), ...);
}

// A host whose economy functions record how the start script calls them.
class CEconomyScriptHost : public CLuaManager
{
protected:
    void RegisterBindings() override
    {
        CLuaManager::RegisterBindings();
        RegisterRecorders(GetState(), std::make_index_sequence<std::size(kEconomyFunctions)>());
    }
};

class SampleScenarioScriptTest : public GameTest::CSampleGameFixture
{
protected:
    SampleScenarioScriptTest()
    {
        TestSupport::WriteFile(m_user / "Lua/Init.lua", "function PreInit()\nend");
        Calls().clear();
    }
    const CDataSheet_Scenario* Scenario()
    {
        return GetSheet<CDataSheet_Scenario>(&m_manager, "SmallDungeon.scenario");
    }
    // Runs the dungeon's start script as the game does, as a coroutine, up to its first yield.
    static void StartDungeon(CLuaManager& host, int32_t index, CLuaCoroutine& coroutine)
    {
        TLuaParams<int32_t> dungeon(index);
        EXPECT_TRUE(host.StartCoroutine("StartDungeon", &dungeon, &coroutine));
    }
    void Start(CLuaManager& host)
    {
        ASSERT_TRUE(host.StartLua(m_user.Path().c_str()));
        ASSERT_NE(Scenario(), nullptr);
        ASSERT_TRUE(host.LoadFile(Scenario()->ScriptFile.Get(), nullptr, true));
    }

    TestSupport::CTempFolder m_user{"user"};
};

TEST_F(SampleScenarioScriptTest, TheFunctionsTheWorldCallsAreThereAndRun)
{
    CLuaManager host;
    Start(host);
    const char* const kCalled[] = {"AnimPreload",
                                   "StartDungeon",
                                   "StartScenario",
                                   "Raid",
                                   "RaidRuins",
                                   "CryptScene",
                                   "DeliverNoticeRoomOrdered",
                                   "DeliverNoticeRepairOrdered",
                                   "DeliverNoticeUsePotion",
                                   "DeliverNoticePackageUnlocked",
                                   "DeliverNoticeDungeonSpellCast",
                                   "DeliverNoticeSentToRaid",
                                   "DeliverNoticeNewAvailableSquad",
                                   "OnRoomBuilt",
                                   "UnlockFlag"};
    for (const char* function : kCalled)
        EXPECT_EQ(LuaTest::Eval(host.GetState(), std::string("type(") + function + ")"), "function")
            << function;
    CLuaCoroutine start;
    StartDungeon(host, 2, start);
    TLuaParams<int32_t, int32_t> order(2, 4);
    EXPECT_EQ(host.ExecMethod(&order, "DeliverNoticeRoomOrdered"), 0);
    EXPECT_EQ(LuaTest::Eval(host.GetState(), "table.concat(StartedDungeons, ',')"), "2");
    // The start script waits for the next step, where the game resumes it; then it lives as
    // long as the dungeon's hero raid, which sets out after its seconds (and, with no dungeon
    // on the ground here, raises no squad).
    EXPECT_EQ(LuaTest::Eval(host.GetState(), "#ResumedDungeons"), "0");
    EXPECT_TRUE(start.Resume()) << "its hero raid is on its way";
    EXPECT_EQ(LuaTest::Eval(host.GetState(), "table.concat(ResumedDungeons, ',')"), "2");
    const float step = 50.0f;
    const int raidSteps = std::stoi(LuaTest::Eval(host.GetState(), "HeroRaidSeconds[2]")) * 1000 / 50;
    int steps = 0;
    while (steps < raidSteps + 10 && start.Update(&step))
        ++steps;
    EXPECT_GE(steps, raidSteps - 1);
    EXPECT_LE(steps, raidSteps + 1) << "it ended with the raid";
    EXPECT_EQ(LuaTest::Eval(host.GetState(), "HeroRaids[2]"), "nil");
    // The scenario's story runs as the central zone's coroutine (off without its functions).
    TLuaParams<int32_t> central(0);
    CLuaCoroutine story;
    host.StartCoroutine("StartScenario", &central, &story);
    EXPECT_EQ(LuaTest::Eval(host.GetState(), "tostring(ScenarioStarted)"), "true");
    EXPECT_EQ(LuaTest::Eval(host.GetState(), "table.concat(Notices[1], ',')"), "RoomOrdered,2,4");
    // Without the economy's functions the dungeon starts without its stock, and nothing fails.
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(m_log.Contains("error exec method"));
}

// Each dungeon gets one storehouse and 300 Material: the storehouse of the sample configuration
// holds it (three quarters of StorehouseSpace for Material), and it pays for a paid sample room.
// Then its mana, its tech points (not counted as earned), its starting rooms, its workers'
// recipe and a healing potion.
TEST_F(SampleScenarioScriptTest, EachDungeonStartsWithAStorehouseAndTheMaterialForAPaidRoom)
{
    CEconomyScriptHost host;
    Start(host);
    CLuaCoroutine starts[2];
    for (const int32_t index : {1, 2})
        StartDungeon(host, index, starts[index - 1]);
    std::vector<std::string> expected;
    for (const char* dungeon : {"1", "2"})
        for (const char* pattern :
             {"dkAlterStorehouses(%,1)", "dkStoreItem(%,5,300,false)", "dkAlterMana(%,200)",
              "dkAlterTechPoints(%,10,false,0)", "dkUnlockPackage(%,1,StartRooms)", "dkAllowCraft(%,2,Imp)",
              "dkAddPotion(%,heal)"})
        {
            const std::string call(pattern);
            expected.push_back(call.substr(0, call.find('%')) + dungeon + call.substr(call.find('%') + 1));
        }
    EXPECT_EQ(Calls(), expected);
    const auto* config = GetSheet<CDataSheet_Config>(&m_manager, "GeneralConfig.config");
    ASSERT_NE(config, nullptr);
    EXPECT_GE(1 * config->StorehouseSpace * 3 / 4, 300);
    Common::TArray<CDataSheet_Room*> rooms;
    m_manager.CollectRoomSheets(rooms);
    int32_t cheapestPaid = INT_MAX;
    for (const CDataSheet_Room* room : rooms)
        if (room && room->Price > 0)
            cheapestPaid = std::min(cheapestPaid, room->Price);
    ASSERT_NE(cheapestPaid, INT_MAX);
    EXPECT_LE(cheapestPaid, 300);
    EXPECT_LE(GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room")->Price, 300);
}

// The scenario names the flag's scenario-craft recipe by its sheet id in the sample databases, and
// the craft's sheet names the scenario's function it runs.
TEST_F(SampleScenarioScriptTest, TheFlagRecipeIsTheSampleScenarioCraftWhoseFunctionTheScriptHas)
{
    CLuaManager host;
    Start(host);
    EXPECT_EQ(LuaTest::Eval(host.GetState(), "FlagRecipe"),
              std::to_string(m_manager.SheetNameToId("flag.recipescenariocraft")));
    const auto* recipe = GetSheet<CDataSheet_RecipeScenarioCraft>(&m_manager, "flag.recipescenariocraft");
    ASSERT_NE(recipe, nullptr);
    ASSERT_NE(recipe->Product.Get(), nullptr);
    EXPECT_STREQ(recipe->Product.Get()->UnlockFunction.Get(), "UnlockFlag");
}
} // namespace
