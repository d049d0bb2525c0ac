// Twin worlds of the sample scenario, one seed, each on its own script host over the compiled
// sample scripts: stepped in turn with units that stand on one another, they push them apart
// alike and keep equal sums at every step; a world that goes its own way is caught at the step
// and in the slot where it does; each starts its dungeons' scripts on its own script host.
#include "Src/Session/TwinWorlds.h"
#include "Src/Actors/Game/SampleGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/OverlapPairs.h"
#include "Src/Actors/Dungeon/PushRecordArray.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Support/LogCapture.h"

using namespace Gnar;

namespace
{
class TwinWorldsTest : public GameTest::CSampleGameFixture
{
protected:
    static constexpr int kUnitsPerDungeon = 4;
    static constexpr int32_t kCrowdCell = 50;

    TwinWorldsTest() {}
    const CDataSheet_Scenario& Scenario()
    {
        const auto* scenario = GetSheet<CDataSheet_Scenario>(&m_manager, "SmallDungeon.scenario");
        EXPECT_NE(scenario, nullptr);
        return *scenario;
    }
    // Units of each player dungeon, all on one cell.
    static void Crowd(size_t, CActorSession& world)
    {
        for (int8_t index = 1; index <= 2; ++index)
            for (int i = 0; i < kUnitsPerDungeon; ++i)
                ASSERT_NE(world.SpawnCharacter(index, kCrowdCell, "Imp.character", index, 0, 0), nullptr);
    }
    // The least distance, in world units, between two units of the dungeon.
    static float LeastDistance(CActorSession& world, int8_t index)
    {
        std::vector<const CActorCharacter*> units;
        for (int32_t kind = 0; kind < CActorDungeon::kKindCount; ++kind)
            for (const uint16_t id : world.GetDungeon(index)->GetKindIds(kind))
                units.push_back(world.GetCharacterById(id));
        float least = 1e9f;
        for (size_t a = 0; a < units.size(); ++a)
            for (size_t b = a + 1; b < units.size(); ++b)
            {
                const float dx =
                    Common::FixedVector3::ToWorld(units[b]->GetPosition().x - units[a]->GetPosition().x);
                const float dy =
                    Common::FixedVector3::ToWorld(units[b]->GetPosition().y - units[a]->GetPosition().y);
                least = std::min(least, std::sqrt(dx * dx + dy * dy));
            }
        return least;
    }
};

TEST_F(TwinWorldsTest, TwinsPushTheirCrowdsApartAlikeWithEqualSumsAtEveryStep)
{
    constexpr int kSteps = 200;
    SessionTest::CTwinWorlds twins(m_manager, 77);
    ASSERT_TRUE(twins.Start(Scenario(), Crowd));
    ASSERT_FALSE(HasFailure());
    for (size_t i = 0; i < twins.Size(); ++i)
        EXPECT_LT(LeastDistance(*twins[i].world, 1), 2 * kOverlapRadius) << "the crowd stands on one cell";
    // The pairs the last dungeon of each step separated, as the next step begins.
    std::vector<int> pushedPairs(twins.Size(), 0);
    twins.Step(kSteps,
               [&](size_t twin, CActorSession& world)
               {
                   const CPushRecordArray& records = world.GetPushRecords();
                   pushedPairs[twin] += records.Count() - records.FillerCount();
               });

    EXPECT_EQ(twins.FirstDifference(), "");
    ASSERT_EQ(twins[1].sums.size(), static_cast<size_t>(kSteps));
    EXPECT_GT(pushedPairs[0], 0);
    EXPECT_EQ(pushedPairs[0], pushedPairs[1]);
    for (size_t i = 0; i < twins.Size(); ++i)
    {
        EXPECT_EQ(LeastDistance(*twins[i].world, 1), LeastDistance(*twins[0].world, 1)) << "twin " << i;
        // Each world's start scripts ran on its own script host, under the dungeons' roots.
        EXPECT_EQ(LuaTest::Eval(twins[i].lua.GetState(), "table.concat(ResumedDungeons, ',')"), "1,2") << i;
        EXPECT_EQ(LuaTest::Eval(twins[i].lua.GetState(), "tostring(ScenarioStarted)"), "true") << i;
    }
    EXPECT_FALSE(m_log.Contains("no script host"));
}

TEST_F(TwinWorldsTest, TheFirstStepAndSlotWhereATwinGoesItsOwnWayAreReported)
{
    SessionTest::CTwinWorlds twins(m_manager, 77);
    ASSERT_TRUE(twins.Start(Scenario(), Crowd));
    int steps = 0;
    twins.Step(8,
               [&](size_t twin, CActorSession& world)
               {
                   // Before its fifth step the second world lists one unit more in dungeon 1.
                   if (twin == 1 && ++steps == 5)
                       world.GetDungeon(1)->AddKindId(0, 999);
               });
    const std::string difference = twins.FirstDifference();
    const std::string head = "step 5, slot Dungeon: ";
    ASSERT_EQ(difference.rfind(head, 0), 0u) << difference;
    const size_t and_ = difference.find(" and ");
    ASSERT_NE(and_, std::string::npos) << difference;
    const int first = std::stoi(difference.substr(head.size(), and_ - head.size()));
    const int second = std::stoi(difference.substr(and_ + 5));
    EXPECT_EQ(second, first + 1) << difference;
    EXPECT_NE(difference.find("(twin 1)"), std::string::npos) << difference;

    SessionTest::CTwinWorlds other(m_manager, 78);
    ASSERT_TRUE(other.Start(Scenario(), Crowd));
    other.Step(1);
    EXPECT_EQ(other.FirstDifference(), "") << "one seed, one game";
}

TEST_F(TwinWorldsTest, EachWorldStartsItsDungeonsScriptsOnItsOwnScriptHostWhicheverIsCurrent)
{
    SessionTest::CTwinWorlds twins(m_manager, 77);
    ASSERT_TRUE(twins.Start(Scenario()));
    // The game functions of each script host reach its own world.
    std::vector<std::unique_ptr<CLuaBindingContext>> contexts;
    for (size_t i = 0; i < twins.Size(); ++i)
    {
        contexts.push_back(std::make_unique<CLuaBindingContext>(*twins[i].world));
        contexts.back()->Attach(&twins[i].lua);
        const std::string chunk =
            "Marker = 'twin" + std::to_string(i) +
            "'\nfunction SeeTechPoints(d) Seen = dkGetTechPoints(d) coroutine.yield() end";
        ASSERT_EQ(luaL_dostring(twins[i].lua.GetState(), chunk.c_str()), 0) << i;
        twins[i].world->GetPlayerDungeon(2)->GetEconomy().AlterTechPoints(int32_t(10 + 20 * i), false);
    }
    for (size_t i = 0; i < twins.Size(); ++i)
    {
        SCOPED_TRACE("twin " + std::to_string(i));
        // The other world's script host is the process's current one.
        Gnar::CLuaManager::CScopedCurrent other(&twins[1 - i].lua);
        CActorPlayerDungeon& dungeon = *twins[i].world->GetPlayerDungeon(2);
        ASSERT_TRUE(dungeon.Start());
        const Common::TArray<CLuaCoroutine*>& children = dungeon.GetRootCoroutine()->GetChildren();
        ASSERT_GT(children.Count(), 0);
        lua_State* thread = children[children.Count() - 1]->GetThread();
        ASSERT_NE(thread, nullptr);
        lua_getglobal(thread, "Marker");
        EXPECT_STREQ(lua_tostring(thread, -1), ("twin" + std::to_string(i)).c_str()) << "StartDungeon's host";
        lua_pop(thread, 1);
        dungeon.StartScriptCoroutine("SeeTechPoints");
        EXPECT_EQ(LuaTest::Eval(twins[i].lua.GetState(), "tostring(Seen)"),
                  std::to_string(dungeon.GetEconomy().GetTechPoints()))
            << "the script sees its own world";
    }
    EXPECT_NE(twins[0].world->GetPlayerDungeon(2)->GetEconomy().GetTechPoints(),
              twins[1].world->GetPlayerDungeon(2)->GetEconomy().GetTechPoints());
    EXPECT_FALSE(m_log.Contains("no script host"));
}
} // namespace
