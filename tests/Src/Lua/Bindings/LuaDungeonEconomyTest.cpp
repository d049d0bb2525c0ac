// The script functions of a player dungeon's economy on the world of the script host's functions: mana
// and its cap, the Arcanium event, reputation and the level table, storehouses, treasure pits and
// the stock, tech points with their statistic, squads, workers and monsters, and the faults of
// bad arguments and dungeons of no player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Gui/ColourARGB.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/SteamAPI/SteamStats.h"

using namespace Gnar;

namespace
{
// Runs script calls against a live world and checks them from two sides: the text Lua(...)
// returns, and the C++ economy or the records that the script host keeps. The helpers turn those
// records (notices, statistics, HUD labels) into plain lists and counts that can be compared
// whole. Fault messages gather in m_asserts, so a test that expects an exact list clears it before
// the call. State carries over between the calls of one test, and most expected numbers build on
// the lines before them.
class LuaDungeonEconomyTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        DefineJoin();
        // Emptied after the base set-up, so that nothing recorded while the world was built is
        // counted by tests that compare whole lists.
        m_host.m_kNotices.clear();
        m_host.m_kStats.clear();
        m_host.m_hud = CScenarioHud();
    }
    // Gives the live economy, so a test can also change it directly. The dungeon pointer is not
    // checked: the index has to name a player dungeon.
    CDungeonEconomy& Economy(int8_t dungeon = kDungeon)
    {
        return World().GetPlayerDungeon(dungeon)->GetEconomy();
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> texts;
        for (const auto& label : m_host.m_hud.GetEventLabels())
            texts.push_back(label.m_text);
        return texts;
    }
    // Keeps the sending order and writes each match as "value,id": a notice with value 0 and id 5
    // becomes "0,5".
    std::vector<std::string> Notices(int notice) const
    {
        std::vector<std::string> found;
        for (const auto& sent : m_host.m_kNotices)
            if (sent.m_iNotice == notice)
                found.push_back(std::to_string(sent.m_iValue) + "," + std::to_string(sent.m_iId));
        return found;
    }
    // Counts recorded raises, not points: a gain of 5 points in one call adds one entry. The whole
    // text must match, so raises of other statistics are left out.
    size_t Raised() const
    {
        const std::string raise = "Raise:" + std::to_string(CSteamStats::Stat_TechPointsEarnedRoom);
        size_t count = 0;
        for (const std::string& stat : m_host.m_kStats)
            count += stat == raise ? 1 : 0;
        return count;
    }
};

TEST_F(LuaDungeonEconomyTest, StorehousesMakeRoomForTheStockAScriptStores)
{
    // The count is taken first and the checks are relative to it, so the test does not depend on
    // how many storehouses the dungeon starts with.
    const int32_t storehouses = Economy().GetStorehouses();
    Lua("dkAlterStorehouses(1, 2)");
    EXPECT_EQ(Economy().GetStorehouses(), storehouses + 2);
    const int32_t material = Economy().GetMaterial();
    Lua("dkStoreItem(1, 5, 120, false)");
    EXPECT_EQ(Economy().GetMaterial(), material + 120);
    // Past the room the storehouses have for it nothing more is stored.
    Lua("dkStoreItem(1, 5, 1000000)");
    EXPECT_EQ(Economy().GetMaterial(), Economy().GetStorehouseCapacity());
    // Proves that part of the million went in; the check before it would also hold if the first
    // 120 had already filled the room.
    EXPECT_GT(Economy().GetMaterial(), material + 120);
    // A storehouse can be taken away while the stock is full; the count drops by exactly one.
    Lua("dkAlterStorehouses(1, -1)");
    EXPECT_EQ(Economy().GetStorehouses(), storehouses + 1);
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_FALSE(m_log.Contains("not available yet"));
}

TEST_F(LuaDungeonEconomyTest, BadArgumentsAndDungeonsOfNoPlayerChangeNothing)
{
    // Gives dungeon 1 a storehouse and 50 Material first, so that a faulty call that wiped or
    // added something would show against values other than 0.
    Lua("dkAlterStorehouses(1, 1)");
    Lua("dkStoreItem(1, 5, 50)");
    const int32_t storehouses = Economy().GetStorehouses();
    const int32_t material = Economy().GetMaterial();
    struct Case
    {
        const char* call;
        std::vector<std::string> messages;
    };
    // Three kinds of fault: a missing argument, dungeon 0, which is no player's, and dungeon 9,
    // which lies outside the array and gives the array's own message. The messages are compared
    // letter by letter, spelling included.
    const Case cases[] = {
        {"dkAlterStorehouses(1)", {"dkAlterStorehouses: Bad Arguments"}},
        {"dkAlterStorehouses(0, 3)",
         {"Specified ID does not correpond to a player dungeon! Imminent crash!"}},
        {"dkAlterStorehouses(9, 3)", {"TArray Index out of range"}},
        {"dkStoreItem(1, 5)", {"dkStoreItem: Bad Arguments"}},
        {"dkStoreItem(0, 5, 10)", {"Specified ID does not correpond to a player dungeon! Imminent crash!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        Lua(c.call);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
        EXPECT_EQ(Economy().GetStorehouses(), storehouses);
        EXPECT_EQ(Economy().GetMaterial(), material);
    }
}

TEST_F(LuaDungeonEconomyTest, ManaIsSpentOnlyWhenHeldAndGainsStopAtTheCap)
{
    EXPECT_EQ(Lua("dkGetMaxMana(1)"), "1000");
    EXPECT_EQ(Lua("dkAlterMana(1, 300)"), "true");
    // One more than is held: the spend is refused as a whole rather than cut down to 300.
    EXPECT_EQ(Lua("dkAlterMana(1, -301)"), "false");
    EXPECT_EQ(Lua("dkGetMana(1)"), "300") << "a spend past the mana changes nothing";
    EXPECT_EQ(Lua("dkAlterMana(1, -300)"), "true");
    EXPECT_EQ(Lua("dkGetMana(1)"), "0");
    // A gain past the cap still answers true, though only 1000 of the 5000 is kept.
    EXPECT_EQ(Lua("dkAlterMana(1, 5000)"), "true");
    EXPECT_EQ(Lua("dkGetMana(1)"), "1000");
    // One Arcanium lifts the cap by 50, from 1000 to 1050. The gain of 100 that follows is
    // therefore cut to 50.
    Lua("dkAddArcaniumModMana(1, 1)");
    EXPECT_EQ(Lua("dkGetMaxMana(1)"), "1050");
    EXPECT_EQ(Lua("dkAlterMana(1, 100)"), "true");
    EXPECT_EQ(Lua("dkGetMana(1)"), "1050");
    // A lower cap leaves the mana as it is; the cap never goes below 0.
    Lua("dkModMaxMana(1, -5000)");
    EXPECT_EQ(Economy().GetMaxMana(), 0);
    // The script's cap is the economy's own cap plus the Arcanium share, here 0 + 50, which is why
    // it differs from GetMaxMana() just above.
    EXPECT_EQ(Lua("dkGetMaxMana(1)"), "50");
    EXPECT_EQ(Lua("dkGetMana(1)"), "1050");
    EXPECT_EQ(Economy(2).GetMana(), 0) << "the other dungeon's mana is its own";
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaDungeonEconomyTest, TheArcaniumEventShowsOnlyBetweenNoneAndOneForAnyDungeon)
{
    struct Step
    {
        int dungeon;
        int delta;
        std::vector<std::string> labels;
    };
    // The count of dungeon 1 runs 0, 1, 2, 1, 1, 0 and that of dungeon 2 runs 0, 1, 3. The gain
    // label comes when a change that is not a loss ends at exactly 1, so a delta of 0 at 1 shows
    // it again, while falling from 2 to 1 shows nothing. The loss label comes on reaching 0. The
    // steps depend on their order.
    const Step steps[] = {
        {1, 1, {"gui:ingameevo.name_2"}},
        {1, 1, {}},
        {1, -1, {}},
        {1, 0, {"gui:ingameevo.name_2"}},
        {1, -1, {"gui:ingameevo.name_3"}},
        {2, 1, {"gui:ingameevo.name_2"}},
        {2, 2, {}},
    };
    for (const Step& step : steps)
    {
        // A fresh HUD for each step, so the labels found belong to that step alone; the Arcanium
        // counts are kept.
        m_host.m_hud = CScenarioHud();
        Lua("dkAddArcaniumModMana(" + std::to_string(step.dungeon) + ", " + std::to_string(step.delta) + ")");
        EXPECT_EQ(Labels(), step.labels) << step.dungeon << " " << step.delta;
        for (const auto& label : m_host.m_hud.GetEventLabels())
        {
            EXPECT_EQ(label.m_colour, (SColourARGB{255, 255, 255, 255}));
            EXPECT_EQ(label.m_iValue, 0);
            EXPECT_TRUE(label.m_bLocalized);
        }
    }
    // The sums of the deltas: 1 + 1 - 1 + 0 - 1 = 0 for dungeon 1 and 1 + 2 = 3 for dungeon 2.
    EXPECT_EQ(Economy(1).GetArcaniumCount(), 0);
    EXPECT_EQ(Economy(2).GetArcaniumCount(), 3);
}

TEST_F(LuaDungeonEconomyTest, ReputationOfAnyTypeGoesToMagicAndLeadsToTheLevelEntry)
{
    // Types 1 and 3 are named, yet both amounts land on type 2, giving 5 + 5 = 10 there and 0
    // elsewhere. Type -1 reads 0 without a message.
    Lua("dkAlterRep(1, 1, 5)");
    Lua("dkAlterRep(1, 3, 5)");
    EXPECT_EQ(Lua("J(dkGetRep(1, 0), dkGetRep(1, 1), dkGetRep(1, 2), dkGetRep(1, 3), dkGetRep(1, 4), "
                  "dkGetRep(1, -1))"),
              "0,0,10,0,0,0");
    EXPECT_EQ(Lua("dkGetTotalRep(1)"), "10");
    EXPECT_EQ(Lua("dkGetDungeonLevel(1)"), "0");
    EXPECT_EQ(Lua("J(dkGetDungeonCurrentTable(1).NbHeroMin, dkGetDungeonCurrentTable(1).NbHeroMax)"), "1,2");
    EXPECT_EQ(Lua("T(dkGetDungeonCurrentTable(1).RandLevel)"), "1,1,2");
    // 10 + 140 = 150 reaches level 1, and the level table moves on to its next entry with it.
    Lua("dkAlterRep(1, 2, 140)");
    EXPECT_EQ(Lua("dkGetDungeonLevel(1)"), "1");
    EXPECT_EQ(Lua("J(dkGetDungeonCurrentTable(1).NbHeroMin, dkGetDungeonCurrentTable(1).NbHeroMax)"), "2,3");
    EXPECT_EQ(Lua("T(dkGetDungeonCurrentTable(1).RandLevel)"), "2,3,4");
    EXPECT_EQ(m_asserts.Count(), 0u);

    // While a cut-scene zone runs no reputation changes, neither by script nor by treasure.
    Lua("dkAlterTreasurePits(1, 1)");
    ASSERT_GE(World().StartCutSceneZone("Crypt.dungeon", "CryptScene"), 0);
    // Stops the test if no zone is active, since the checks below only mean something while one
    // runs.
    ASSERT_NE(World().GetActiveCutSceneZone(), nullptr);
    Lua("dkAlterRep(1, 2, 500)");
    Lua("dkStoreItem(1, 2, 40)");
    EXPECT_EQ(Lua("dkGetItemQty(1, 3)"), "40") << "the goods still change";
    // Outside the scene the two calls would have added 500 and 40, making 690.
    EXPECT_EQ(Lua("dkGetRep(1, 2)"), "150");
    EXPECT_EQ(Lua("dkGetDungeonLevel(1)"), "1");
}

TEST_F(LuaDungeonEconomyTest, GoodsKeepToTheirLimitsAndTreasureCountsAsArtifact)
{
    Lua("dkAlterStorehouses(1, 1)");
    Lua("dkAlterTreasurePits(1, 1)");
    // One storehouse holds 400 and one pit 500; the figures below are worked from these two.
    EXPECT_EQ(Lua("J(dkGetStorehouseSpace(1), dkGetTreasureSpace(1))"), "400,500");
    // Mush stops at three quarters of the storehouses, with no Material beside it.
    Lua("dkStoreItem(1, 1, 1000)");
    // Three quarters of 400 is 300, so 700 of the 1000 asked for are dropped.
    EXPECT_EQ(Lua("dkGetItemQty(1, 1)"), "300");
    EXPECT_EQ(Lua("dkGetStorehouseSpace(1)"), "100");
    // Without an amount the question is whether any space is left. With one, the exact fit of 100
    // passes and 101 fails.
    EXPECT_EQ(Lua("J(dkHasStorehouseSpace(1), dkHasStorehouseSpace(1, 100), dkHasStorehouseSpace(1, 101))"),
              "true,true,false");
    Lua("dkStoreItem(1, 5, 60)");
    EXPECT_EQ(Lua("dkGetStorehouseSpace(1)"), "40");
    // Jewels and Contract are kept as Artifact, and raise the Magic reputation.
    Lua("dkStoreItem(1, 2, 40)");
    Lua("dkStoreItem(1, 4, 10)");
    // Types 2, 3 and 4 read the same store, so each answers 40 + 10 = 50.
    EXPECT_EQ(Lua("J(dkGetItemQty(1, 2), dkGetItemQty(1, 3), dkGetItemQty(1, 4))"), "50,50,50");
    EXPECT_EQ(Lua("dkGetRep(1, 2)"), "50");
    EXPECT_EQ(Lua("J(dkGetTreasureSpace(1), dkHasTreasureSpace(1, 450), dkHasTreasureSpace(1, 451))"),
              "450,true,false");
    // Taking through type 4 draws on the shared store, which leaves 50 - 15 = 35 for the next call
    // through type 3.
    EXPECT_EQ(Lua("dkTakeItem(1, 4, 15)"), "15");
    EXPECT_EQ(Lua("dkTakeItem(1, 3, 100)"), "35") << "no more than is held";
    // The Magic reputation falls with the treasure taken out, one for one, back to 0.
    EXPECT_EQ(Lua("J(dkGetItemQty(1, 3), dkGetTreasureSpace(1), dkGetRep(1, 2))"), "0,500,0");
    // Storehouses taken away: the space goes negative.
    Lua("dkAlterStorehouses(1, -1)");
    // With no storehouse left the capacity is 0, and the 300 Mush and 60 Material still held make
    // it -360.
    EXPECT_EQ(Lua("J(dkGetStorehouseSpace(1), dkHasStorehouseSpace(1))"), "-360,false");
    // Item types outside the table read 0 and change nothing.
    for (const char* call : {"dkStoreItem(1, 0, 5)", "dkStoreItem(1, 8, 5)", "dkStoreItem(1, -3, 5)"})
        Lua(call);
    // The 300 Mush at the end shows that the three odd stores touched no neighbouring entry.
    EXPECT_EQ(Lua("J(dkGetItemQty(1, 0), dkGetItemQty(1, 8), dkTakeItem(1, 9, 5), dkGetItemQty(1, 1))"),
              "0,0,0,300");
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaDungeonEconomyTest, TechPointsTellTheLocalPlayerAndCountOneStatisticPerCall)
{
    Lua("dkAlterTechPoints(1, 5, false)");
    Lua("dkAlterTechPoints(1, 5, false)");
    EXPECT_EQ(Lua("dkGetTechPoints(1)"), "10");
    EXPECT_EQ(Raised(), 2u);
    // The id of the notice carries the new total, not the gain: 5, then 10.
    EXPECT_EQ(Notices(31), (std::vector<std::string>{"0,5", "0,10"}));
    EXPECT_TRUE(Labels().empty()) << "no alert asked";
    // A fourth argument of 0 keeps the statistic; the alert is orange.
    Lua("dkAlterTechPoints(1, 5, true, 0)");
    EXPECT_EQ(Raised(), 2u);
    ASSERT_EQ(Labels(), std::vector<std::string>{"message:gamealert.description_8"});
    EXPECT_EQ(m_host.m_hud.GetEventLabels()[0].m_colour, kEventColour);
    // Any other fourth, and a loss, still count once; the points never go below 0.
    Lua("dkAlterTechPoints(1, 1, false, 1)");
    // The total stands at 16 here, so the loss of 100 is cut at 0, and the call still raises the
    // statistic.
    Lua("dkAlterTechPoints(1, -100, false)");
    EXPECT_EQ(Lua("dkGetTechPoints(1)"), "0");
    EXPECT_EQ(Raised(), 4u);
    // Another player's dungeon gains its points without telling this player; nor does a save
    // being read count.
    m_host.m_kNotices.clear();
    Lua("dkAlterTechPoints(2, 7, true)");
    EXPECT_EQ(Economy(2).GetTechPoints(), 7);
    m_host.m_bLoadingSave = true;
    Lua("dkAlterTechPoints(1, 3, false)");
    m_host.m_bLoadingSave = false;
    // Covers both calls: neither the other player's gain nor the one made while loading raised the
    // statistic. The local player's notice is sent even while loading.
    EXPECT_EQ(Raised(), 4u);
    EXPECT_EQ(Notices(31), std::vector<std::string>{"0,3"});

    // With ExtraTechOn6 every sixth gain gives one more.
    Economy().SetCardModifier(ExtraTechOn6, 1);
    // The running number of gains need not be a multiple of six here, so the bonus is worked out
    // from it. Any twelve gains in a row pass two multiples: from 7, for instance, 19 / 6 - 7 / 6
    // = 3 - 1 = 2.
    const int32_t gains = Economy().GetTechPointGains();
    const int32_t points = Economy().GetTechPoints();
    for (int i = 0; i < 12; ++i)
        Lua("dkAlterTechPoints(1, 1, false, 0)");
    const int32_t sixths = (gains + 12) / 6 - gains / 6;
    EXPECT_EQ(sixths, 2);
    EXPECT_EQ(Economy().GetTechPoints(), points + 12 + sixths);
}

TEST_F(LuaDungeonEconomyTest, SquadsWorkersAndMonstersReadTheEconomy)
{
    CDungeonEconomy& economy = Economy();
    economy.AssignSquadSlot(0, 4);
    // Slot 1 stays empty on purpose: the list closes the gap and gives 4,9.
    economy.AssignSquadSlot(2, 9);
    EXPECT_EQ(Lua("T(dkGetPlayerSquads(1))"), "4,9");
    EXPECT_EQ(m_asserts.Count(), 0u);
    // A count that does not match the slots is shown, and the slots come all the same.
    economy.ReleaseSquadSlot(77);
    EXPECT_EQ(Lua("T(dkGetPlayerSquads(1))"), "4,9");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Squad count has a problem..."});

    EXPECT_EQ(Lua("dkGetMaxSquads(1)"), std::to_string(economy.GetSquadSlots()));
    const int32_t allowance = 8 + 4 * economy.GetSquadSlots();
    // Moves the number of monsters to one below the allowance, whatever it was before. One more
    // reaches the allowance and the answer turns false, so the limit itself is already full.
    economy.AlterMonsters(allowance - 1 - economy.GetMonsters());
    EXPECT_EQ(Lua("dkCanHaveMonsters(1)"), "true");
    economy.AlterMonsters(1);
    EXPECT_EQ(Lua("dkCanHaveMonsters(1)"), "false");
    economy.AlterWorkers(3 - economy.GetWorkers());
    economy.SetCardModifier(MaxWorkers, 4);
    EXPECT_EQ(Lua("J(dkGetCurrentWorkerCount(1), dkGetMaxWorkerCount(1))"),
              "3," + std::to_string(economy.GetBaseMaxWorkers() + 4));
}

TEST_F(LuaDungeonEconomyTest, DungeonArgumentsAreRoundedOrTruncatedAsEachFunctionTakesThem)
{
    // Each dungeon gets its own figures, so the number that comes back tells which dungeon was
    // read. Dungeon 1 keeps a reputation of 0 and thus level 0.
    Economy(1).AlterTechPoints(11, false);
    Economy(2).AlterTechPoints(22, false);
    Economy(1).AlterMana(100);
    Economy(2).AlterMana(200);
    Economy(2).AlterReputation(150);
    // 1.7 rounds to dungeon 2 and truncates to dungeon 1.
    EXPECT_EQ(Lua("J(dkGetMana(1.7), dkGetTechPoints(1.7), dkGetDungeonLevel(1.7), dkGetDungeonLevel(2.2))"),
              "200,11,0,1");
    // Truncated to dungeon 2, whose level 1 entry starts at 2 heroes; rounding would ask for
    // dungeon 3.
    EXPECT_EQ(Lua("dkGetDungeonCurrentTable(2.9).NbHeroMin"), "2");
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaDungeonEconomyTest, BadArgumentsShowTheirPhraseAndNonPlayerDungeonsReadDefaults)
{
    struct Case
    {
        const char* call;
        const char* result;
        std::vector<std::string> messages;
    };
    const std::string noPlayer = "Specified ID does not correpond to a player dungeon! Imminent crash!";
    // J turns a call without results into an empty text, hence the "" rows. The phrases differ in
    // their capitals from function to function, and the comparison is exact.
    const Case cases[] = {
        {"dkGetMana(1, 2)", "40", {"dkGetMana: bad Arguments"}},
        {"dkAlterMana(1)", "true", {"dkAlterMana: bad Arguments"}},
        {"dkAlterRep(1, 'x', 5)", "", {"dkAlterRep: bad Arguments"}},
        {"dkGetItemQty(1)", "0", {"dkGetItemQty: bad Arguments"}},
        {"dkTakeItem(1, 5)", "0", {"dkTakeItem: Bad Arguments"}},
        {"dkHasStorehouseSpace(1, 2, 3)", "false", {"dkHasStorehouseSpace: Bad Arguments"}},
        {"dkHasTreasureSpace()", "false", {"dkHasTreasureSpace: Bad Arguments"}},
        {"dkAlterTechPoints(1, 5, {})", "", {"dkAlterTechPoints: Bad arguments"}},
        {"T(dkGetPlayerSquads(1, 2))", "", {"dkGetPlayerSquads: Bad arguments"}},
        {"dkGetMana(0)", "0", {noPlayer}},
        {"dkAlterMana(0, 5)", "false", {noPlayer}},
        {"dkGetMaxMana(9)", "0", {"TArray Index out of range"}},
        {"dkGetDungeonLevel(0)", "0", {noPlayer}},
        {"dkGetTechPoints(9)", "0", {"TArray Index out of range"}},
        {"dkGetMaxSquads(0)", "0", {noPlayer}},
        {"dkCanHaveMonsters(0)", "false", {noPlayer}},
        {"dkGetCurrentWorkerCount(0)", "0", {noPlayer}},
        {"dkGetMaxWorkerCount(0)", "0", {noPlayer}},
        {"dkGetStorehouseSpace(0)", "0", {noPlayer}},
        {"dkHasTreasureSpace(0, 1)", "false", {noPlayer}},
        {"dkGetRep(0, 2)", "0", {noPlayer}},
        {"dkGetTotalRep(-1)", "0", {"TArray Index out of range"}},
    };
    // A call that fails its checks goes on with what it could read.
    Economy().AlterMana(40);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        const std::string result = Lua(std::string("J(") + c.call + ")");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
    // The seven that read no default of their own answer zeros and empty tables.
    m_asserts.Clear();
    EXPECT_EQ(Lua("#dkGetPlayerSquads(0)"), "0");
    EXPECT_EQ(Lua("J(dkGetDungeonCurrentTable(0).NbHeroMin, dkGetDungeonCurrentTable(0).NbHeroMax)"), "0,0");
    EXPECT_EQ(Lua("T(dkGetDungeonCurrentTable(0).RandLevel)"), "0,0,0");
    // Four calls name dungeon 0, one for the squads and three for the table, each looking the
    // dungeon up once.
    EXPECT_EQ(m_asserts.Count(), 4u) << "one lookup message each";
    // Still 40, because the dkAlterMana(1) row took its missing amount as 0 and the dungeon 0 row
    // reached no economy.
    EXPECT_EQ(Economy().GetMana(), 40);
    EXPECT_EQ(Economy().GetReputation(ReputationMagic), 5) << "the type argument failed, the amount came";
}
} // namespace
