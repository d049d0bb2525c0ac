// The script functions of the general configuration: each reads its value as the record stores
// it, the prisoner drop and the shock loss with a player dungeon's bonus, 0 without a record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
// Writes known values into the world's cached configuration record and checks that the script
// getters answer them. One table pairs each plain getter with the field it reads, and both the
// value test and the test on a world without a record walk it. The two getters that take a player
// dungeon are tested apart, since they also depend on that dungeon and refuse ids that are no
// player's. Config gives write access to the record the getters read, so a value has to be set
// before the call that should see it.
class LuaConfigTest : public LuaTest::CLuaWorldTest
{
protected:
    // The world's cached record, which the test tunes.
    CDataSheet_Config& Config() { return const_cast<CDataSheet_Config&>(*World().GetConfig()); }
};

// Exactly one of the two member pointers is set in a row and the other is null; the loops choose
// the float or integer path by that.
struct SGetter
{
    const char* call;
    float CDataSheet_Config::*floatField;
    int32_t CDataSheet_Config::*intField;
};
// The first three getters read the same field, PrisonerTime, so those rows cannot have values of
// their own.
const SGetter kGetters[] = {
    {"dkGetConfigPrisonerTime()", &CDataSheet_Config::PrisonerTime, nullptr},
    {"dkGetConfigTrainingTime()", &CDataSheet_Config::PrisonerTime, nullptr},
    {"dkGetConfigTortureTime()", &CDataSheet_Config::PrisonerTime, nullptr},
    {"dkGetTrainLossAggress()", &CDataSheet_Config::TrainLossAggress, nullptr},
    {"dkGetPrisonerTrainAggress()", &CDataSheet_Config::PrisonerTrainAggress, nullptr},
    {"dkGetEatGainAggress()", &CDataSheet_Config::EatGainAggress, nullptr},
    {"dkGetTrainingXP()", nullptr, &CDataSheet_Config::TrainingXP},
    {"dkGetMushPerMeal()", nullptr, &CDataSheet_Config::MushPerMeal},
    {"dkGetHPPerMeal()", nullptr, &CDataSheet_Config::HPPerMeal},
    {"dkGetAgressBonusStart()", &CDataSheet_Config::AgressBonusStart, nullptr},
    {"dkGetAgressMalusStart()", &CDataSheet_Config::AgressMalusStart, nullptr},
    {"dkGetRaidRefreshTime()", &CDataSheet_Config::RaidRefreshTime, nullptr},
    {"dkGetExtraAttackRadius()", nullptr, &CDataSheet_Config::ExtraAttackRadius},
    {"dkGetMonsterDenTreasureGain()", nullptr, &CDataSheet_Config::MonsterDenTreasureGain},
    {"dkGetMonsterDenWaitTime()", &CDataSheet_Config::MonsterDenWaitTime, nullptr},
    {"dkGetSpawnPoints()", &CDataSheet_Config::SpawnPoints, nullptr},
};

// stod throws on empty text, so an empty answer becomes a number that no row expects and shows as
// an ordinary mismatch.
double Number(const std::string& text)
{
    return text.empty() ? -12345.0 : std::stod(text);
}

TEST_F(LuaConfigTest, EachGetterAnswersItsValueAsTheRecordStoresIt)
{
    // Floats run 2.25, 3.25 and so on, integers 8, 9 and so on. These fractions are exact in
    // binary, so they survive the way through Lua's text and can be compared with EXPECT_EQ.
    float value = 1.25f;
    int32_t count = 7;
    for (const SGetter& getter : kGetters)
    {
        SCOPED_TRACE(getter.call);
        // A value of its own for every field, so no getter reads its neighbour.
        if (getter.floatField && getter.floatField != &CDataSheet_Config::PrisonerTime)
            Config().*getter.floatField = (value += 1.0f);
        else if (getter.intField)
            Config().*getter.intField = ++count;
        else
            Config().PrisonerTime = 0.5f;
        const double expected =
            getter.floatField ? double(Config().*getter.floatField) : double(Config().*getter.intField);
        EXPECT_EQ(Number(Lua(getter.call)), expected);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A getter that logs this line fails the test even if its value happens to match.
    EXPECT_FALSE(m_log.Contains("not available yet"));
}

TEST_F(LuaConfigTest, ThePrisonerDropAndTheShockLossTakeThePlayerDungeonsBonus)
{
    struct SCase
    {
        int32_t quantity;
        int32_t bonus;
        int32_t drop;
    };
    // (bonus + 100) x quantity / 100, truncated toward zero.
    for (const SCase c :
         {SCase{3, 50, 4}, SCase{3, -100, 0}, SCase{3, 0, 3}, SCase{7, -150, -3}, SCase{2, 75, 3}})
    {
        SCOPED_TRACE(c.bonus);
        Config().PrisonerDropQty = c.quantity;
        // The quantity comes from the record and the bonus from the dungeon's economy, so both are
        // written before the call. Quantity 3 with bonus 50 gives 450 / 100 = 4, and 7 with -150
        // gives -350 / 100 = -3, not -4.
        Dungeon().GetEconomy().SetCardModifier(PrisonDrop, c.bonus);
        EXPECT_EQ(Lua("dkGetConfigPrisonerDropQty(1)"), std::to_string(c.drop));
    }
    Config().ShockLossAggress = 5.5f;
    // The last row above left a prisoner drop bonus of 75 in place; 5.5 coming back unchanged
    // shows that the shock loss does not take that one.
    EXPECT_EQ(Lua("dkGetShockLossAggress(1)"), "5.5");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaConfigTest, BadArgumentsShowTheGettersNameAndDungeonsOfNoPlayerAnswerZero)
{
    Config().TrainingXP = 9;
    Config().PrisonerTime = 4.0f;
    Config().PrisonerDropQty = 3;
    Config().ShockLossAggress = 5.0f;
    const std::string kNoPlayer = "Specified ID does not correpond to a player dungeon! Imminent crash!";
    struct SCase
    {
        const char* call;
        const char* result;
        std::vector<std::string> messages;
    };
    // A plain getter reports surplus arguments and still answers its value. A getter with a
    // dungeon goes on as if given no player's dungeon, hence the second message and the 0, even
    // for (1, 2) where the first argument is valid. The torture getter reports under the prisoner
    // getter's name. Dungeon 0 is no player's, 9 lies beyond the array, and 2 is a player's.
    const SCase kCases[] = {
        {"dkGetTrainingXP(1)", "9", {"dkGetTrainingXP: Bad Arguments"}},
        {"dkGetConfigTortureTime('x', 2)", "4", {"dkGetConfigPrisonerTime: Bad Arguments"}},
        {"dkGetConfigPrisonerDropQty()", "0", {"dkGetConfigPrisonerDropQty: Bad Arguments", kNoPlayer}},
        {"dkGetConfigPrisonerDropQty('one')", "0", {"dkGetConfigPrisonerDropQty: Bad Arguments", kNoPlayer}},
        {"dkGetConfigPrisonerDropQty(0)", "0", {kNoPlayer}},
        {"dkGetConfigPrisonerDropQty(9)", "0", {"TArray Index out of range"}},
        {"dkGetShockLossAggress(1, 2)", "0", {"dkGetShockLossAggress: Bad Arguments", kNoPlayer}},
        {"dkGetShockLossAggress(0)", "0", {kNoPlayer}},
        {"dkGetShockLossAggress(2)", "5", {}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), c.result);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
}

TEST_F(LuaConfigTest, AWorldWithoutItsConfigurationAnswersZeroEverywhere)
{
    // A world that was never set up has cached no record.
    CActorSession bare(m_host);
    ASSERT_EQ(bare.GetConfig(), nullptr);
    // A Lua state of its own is needed, because these calls must reach the bare session and not
    // the fixture's world.
    CLuaManager lua;
    ::testing::internal::CaptureStderr();
    lua.StartLua("");
    ::testing::internal::GetCapturedStderr();
    // Declared last, the context is also destroyed first, before the Lua manager and the session
    // it was given.
    CLuaBindingContext context(bare);
    context.Attach(&lua);
    for (const SGetter& getter : kGetters)
        EXPECT_EQ(LuaTest::Eval(lua.GetState(), getter.call), "0") << getter.call;
    for (const char* call : {"dkGetConfigPrisonerDropQty(1)", "dkGetShockLossAggress(1)"})
        EXPECT_EQ(LuaTest::Eval(lua.GetState(), call), "0") << call;
}
} // namespace
