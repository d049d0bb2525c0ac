// The dungeon economy on the sample configuration: set-up by clan, mana and its cap, reputation
// and the dungeon level, storing and taking goods, tech points, squad slots, ingredients, the
// notices of the local player, its saved piece byte by byte and the fifteen counters of its sum.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Database/Sheets/DataSheet_Ingredients.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Session/SessionFixture.h"
#include "Support/EconomyStock.h"
#include "Support/TestRoom.h"

using namespace Gnar;
using SerialTest::Bytes;

namespace
{
class DungeonEconomyTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override
    {
        InitWorld();
        m_host.m_kNotices.clear(); // the starting room package's notices
    }
    const CDataSheet_Config* Config() { return World().GetConfig(); }
    // A fresh economy of a dungeon of the sample world.
    CDungeonEconomy Fresh(int8_t dungeon = 1, int32_t clan = 0)
    {
        // This economy stands beside the one the world's player dungeon owns, so changing it
        // leaves the dungeon's own counters alone. Its events still go to the dungeon index given,
        // and so reach that dungeon's achievement rows.
        CDungeonEconomy economy(&World());
        economy.Init(dungeon, clan);
        // Cleared only after Init, so that whatever the set-up or an earlier economy of the same
        // test left behind is not counted. Tests can then compare whole lists and exact sizes.
        m_host.m_log.clear();
        m_host.m_kNotices.clear();
        m_host.m_kScripts.clear();
        m_host.m_hud = CScenarioHud();
        m_host.m_kStats.clear();
        return economy;
    }
    // The game events recorded, by type, in the world's trace.
    std::vector<std::string> Events() { return m_host.Names("RecordGameEvent"); }
    // The reputation at which the given level is left, not the one at which it is entered: a sum
    // of Threshold(1) + 1 leads to level 2.
    int32_t Threshold(int32_t level) { return Config()->DungeonLevels.GetAt(level)->Reputation; }
};

TEST_F(DungeonEconomyTest, AFreshDungeonTakesItsClansWorkersLevelZeroAndTheManaCap)
{
    ASSERT_NE(Config(), nullptr);
    struct Case
    {
        int32_t clan;
        int32_t workers;
    };
    // The sample level 0 brings 2 workers and 1 trap.
    for (const Case c : {Case{1, 4}, Case{0, 2}, Case{2, 2}})
    {
        CDungeonEconomy economy(&World());
        // Level -1 means that no entry has been reached. Init brings the dungeon to level 0, whose
        // bonuses then count in the figures below.
        EXPECT_EQ(economy.GetDungeonLevel(), -1);
        // With a world at hand the constructor already takes the first unlock entry; an economy
        // without a world keeps the unlock index at -1.
        EXPECT_EQ(economy.GetSquadSlots(), 1) << "the squad-unlock table's first entry";
        EXPECT_EQ(economy.GetSquadUnlockIndex(), 0);
        economy.Init(2, c.clan);
        EXPECT_EQ(economy.GetDungeonIndex(), 2);
        EXPECT_EQ(economy.GetDungeonLevel(), 0);
        EXPECT_EQ(economy.GetBaseMaxWorkers(), c.workers) << c.clan;
        // The allowance starts at 5 before any level, and level 0 adds its one trap.
        EXPECT_EQ(economy.GetBaseMaxTraps(), 6);
        EXPECT_EQ(economy.GetMaxMana(), 1000);
        EXPECT_EQ(economy.GetMonsterAllowance(), 8 + 4);
    }
    // The player dungeons of the world are set up the same way.
    EXPECT_EQ(World().GetPlayerDungeon(1)->GetEconomy().GetBaseMaxTraps(), 6);
    EXPECT_EQ(World().GetPlayerDungeon(1)->GetEconomy().GetDungeonIndex(), 1);
}

TEST_F(DungeonEconomyTest, ManaStaysBetweenZeroAndTheCapAndASpendIsRecordedAsAsked)
{
    CDungeonEconomy economy = Fresh();
    economy.AlterMana(20);
    // The spend asks for more than there is, so the mana stops at 0 instead of going to -10. The
    // statistics entry reads type 16, amount 30, key 0, filter 0.
    economy.AlterMana(-30);
    EXPECT_EQ(economy.GetMana(), 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"RecordGameEvent"});
    EXPECT_EQ(m_host.m_kStats, std::vector<std::string>{"16,30,0,0"}) << "the amount asked, not taken";
    economy.AlterMana(5000);
    EXPECT_EQ(economy.GetMana(), 1000);
    EXPECT_EQ(economy.AlterArcaniumCount(1), 0);
    // One Arcanium lifts the cap by 50 over the maximum of 1000, so the same gain of 5000 now
    // stops at 1050.
    EXPECT_EQ(economy.GetManaCap(), 1050);
    economy.AlterMana(5000);
    EXPECT_EQ(economy.GetMana(), 1050);
    economy.AlterArcaniumCount(-1);
    // The maximum itself stops at 0 too. With the Arcanium taken away again the cap is below the
    // mana held, but nothing trims the mana at this point.
    economy.ModMaxMana(-5000);
    EXPECT_EQ(economy.GetMaxMana(), 0);
    EXPECT_EQ(economy.GetMana(), 1050) << "a lower cap leaves the mana until it changes";
    EXPECT_EQ(Events().size(), 1u) << "gains record nothing";
}

TEST_F(DungeonEconomyTest, TheLevelRisesToTheReachedEntryOnlyAndNeverFalls)
{
    CDungeonEconomy economy = Fresh();
    const int32_t workers = economy.GetBaseMaxWorkers();
    const int32_t traps = economy.GetBaseMaxTraps();
    // From level 0 over level 1 to level 2 at once: only entry 2's bonuses.
    economy.AlterReputation(Threshold(1) + 1);
    EXPECT_EQ(economy.GetDungeonLevel(), 2);
    EXPECT_EQ(economy.GetBaseMaxWorkers(), workers + Config()->DungeonLevels.GetAt(2)->MaxWorkersBonus);
    EXPECT_EQ(economy.GetBaseMaxTraps(), traps + Config()->DungeonLevels.GetAt(2)->MaxTrapsBonus);
    // Without a kind given, AlterReputation changes the Magic reputation and leaves the others
    // alone.
    EXPECT_EQ(economy.GetReputation(ReputationMagic), Threshold(1) + 1);
    EXPECT_EQ(economy.GetReputation(ReputationRich), 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"RecordGameEvent"});
    // Two levels are climbed but one event is recorded, for the level finally reached. An
    // achievement that waits for level index 1 would hear nothing from this jump.
    EXPECT_EQ(m_host.m_kStats, std::vector<std::string>{"23,1,0,2"}) << "the level index as filter";
    EXPECT_FLOAT_EQ(economy.GetLevelProgress(), float(Threshold(1) + 1 - Threshold(1)) / float(Threshold(2)));
    // Falling, then past the last threshold: the level stays, the peak keeps the highest sum.
    economy.AlterReputation(-Threshold(1));
    // The sum is back at 1, far below the threshold that was passed, yet the level and its bonuses
    // are kept. The peak is stored apart from the current sum for this reason.
    EXPECT_EQ(economy.GetDungeonLevel(), 2);
    EXPECT_EQ(economy.GetPeakReputation(), Threshold(1) + 1);
    economy.AlterReputation(Threshold(2) * 2);
    // The sum is now 1 + 2 x Threshold(2), beyond the last entry, so there is no level to rise to
    // and no second event is recorded.
    EXPECT_EQ(economy.GetDungeonLevel(), 2);
    EXPECT_EQ(Events().size(), 1u);
    economy.AlterReputation(0);
    EXPECT_EQ(economy.GetPeakReputation(), 1 + Threshold(2) * 2);
}

TEST_F(DungeonEconomyTest, TheLocalPlayerSeesTheReachedLevelAsItsNumber)
{
    const char text[] = "Dungeon level %d!";
    m_host.m_texts.SetText("message:ingameevent.description_7", text);
    struct Case
    {
        int8_t dungeon;
        bool loading;
        bool label;
    };
    // The cases are the local player, another player, and the local player while the game loads.
    // Only the first may show the label, but the level has to rise in all three, since it belongs
    // to the shared game state.
    for (const Case c : {Case{1, false, true}, Case{2, false, false}, Case{1, true, false}})
    {
        m_host.m_hud = CScenarioHud();
        CDungeonEconomy economy = Fresh(c.dungeon);
        // Set after Fresh so that the set-up runs normally, and taken back before the checks so
        // that it cannot leak into the next case.
        m_host.m_bGameLoading = c.loading;
        economy.AlterReputation(Threshold(1) + 1);
        m_host.m_bGameLoading = false;
        EXPECT_EQ(economy.GetDungeonLevel(), 2) << "the level rises on every peer";
        // The sample's reputation achievement completes at level index 2 too: its own label
        // comes first, once.
        std::vector<CScenarioHud::SEvent> levels;
        // Only the level's own text is set in this test, so the achievement's alert shows up under
        // its key and can be told apart by that prefix. Searching with rfind from position 0
        // matches at the start of the text only.
        for (const CScenarioHud::SEvent& label : m_host.m_hud.GetEventLabels())
            if (label.m_text.rfind("message:gamealert", 0) != 0)
                levels.push_back(label);
        if (!c.label)
        {
            EXPECT_TRUE(levels.empty());
            continue;
        }
        ASSERT_EQ(levels.size(), 1u);
        // The order matters: the event that completes the achievement is recorded before the
        // level's label is shown, so the level's label has to be the last one.
        EXPECT_EQ(m_host.m_hud.GetEventLabels().back().m_text, levels[0].m_text) << "the level's label last";
        const CScenarioHud::SEvent& label = levels[0];
        EXPECT_EQ(label.m_text, "Dungeon level 3!") << "index 2 shows as 3";
        // The word holds alpha, red, green and blue from the highest byte down: FF is 255, DA is
        // 218, 81 is 129 and 18 is 24.
        EXPECT_EQ(label.m_colour.GetWord(), 0xFFDA8118u);
        EXPECT_EQ(label.m_colour, (SColourARGB{255, 218, 129, 24}));
        EXPECT_EQ(label.m_iValue, 0);
        EXPECT_EQ(label.m_pUserData, nullptr);
        EXPECT_FALSE(label.m_bLocalized) << "already localized";
    }
}

TEST_F(DungeonEconomyTest, ReputationStandsStillWhileACutSceneZoneRuns)
{
    CDungeonEconomy economy = Fresh();
    TestSupport::SetStock(economy, ItemArtifact, 100);
    const int32_t reputation = economy.GetReputation(ReputationMagic);
    EXPECT_EQ(reputation, 100);
    ASSERT_GE(World().StartCutSceneZone("Crypt.dungeon", "CryptScene"), 0);
    ASSERT_NE(World().GetActiveCutSceneZone(), nullptr);
    // Outside a cut-scene zone this amount would lift the dungeon to level 2 at once; here neither
    // the reputation nor the level may move.
    economy.AlterReputation(Threshold(1) + 1);
    EXPECT_EQ(economy.StoreItem(50, ItemJewels, true), 50);
    EXPECT_EQ(economy.TakeItem(ItemArtifact, 20), 20);
    EXPECT_EQ(economy.GetReputation(ReputationMagic), reputation);
    EXPECT_EQ(economy.GetDungeonLevel(), 0);
    // The jewels go into the Artifact entry, so 100 + 50 - 20 leaves 130, while the reputation
    // that normally follows the treasure stays at 100.
    EXPECT_EQ(economy.GetItem(ItemArtifact), 130) << "the goods still change";
    EXPECT_EQ(economy.GetStoredTreasure(), 130);
}

TEST_F(DungeonEconomyTest, StoringKeepsToTheCapacityAndTakingToTheStock)
{
    CDungeonEconomy economy = Fresh();
    // One storehouse holds 400 x 3 / 4 of Mush and as much of Material.
    economy.AlterStorehouses(1);
    EXPECT_EQ(economy.GetStorehouseCapacity(), 300);
    // The last argument decides whether a game event is recorded. This store passes false and the
    // next two pass true, which makes the two events checked below.
    EXPECT_EQ(economy.StoreItem(296, ItemMush, false), 296);
    // The return value is the amount that really went in: 296 + 10 would be 306, the capacity is
    // 300, so 4 are stored and the other 6 are not.
    EXPECT_EQ(economy.StoreItem(10, ItemMush, true), 4) << "room for 4";
    EXPECT_EQ(economy.GetItem(ItemMush), 300);
    EXPECT_EQ(economy.StoreItem(300, ItemMaterial, true), 300) << "Material has its own share";
    EXPECT_EQ(economy.GetStoredGoods(), 600);
    EXPECT_EQ(Events(), (std::vector<std::string>{"RecordGameEvent", "RecordGameEvent"}));
    // Fewer storehouses: the next store lowers the counter to the capacity.
    economy.AlterStorehouses(-1);
    // With no storehouse left the capacity is 0, so 300 + 1 is cut to 0 and the change returned is
    // -300. A caller must therefore expect a negative result from a positive amount.
    EXPECT_EQ(economy.StoreItem(1, ItemMush, false), -300);
    EXPECT_EQ(economy.GetItem(ItemMush), 0);
    // Only the kind being stored is cut to the capacity. The 300 Material stay until a store of
    // Material comes along.
    EXPECT_EQ(economy.GetStoredGoods(), 300);

    // Jewels and Contracts are treasure in the Artifact entry and raise the Magic reputation.
    economy.AlterTreasurePits(1);
    EXPECT_EQ(economy.StoreItem(20, ItemJewels, true), 20);
    EXPECT_EQ(economy.StoreItem(10, ItemContract, false), 10);
    EXPECT_EQ(economy.GetItem(ItemArtifact), 30);
    // Asking for Jewels reads the Artifact entry as well, so both queries give the same 30 and
    // must not be added together.
    EXPECT_EQ(economy.GetItem(ItemJewels), 30);
    EXPECT_EQ(economy.GetStoredTreasure(), 30);
    EXPECT_EQ(economy.GetReputation(ReputationMagic), 30);
    EXPECT_EQ(economy.TakeItem(ItemArtifact, 50), 30);
    EXPECT_EQ(economy.GetItem(ItemArtifact), 0);
    EXPECT_EQ(economy.GetStoredTreasure(), 0);
    EXPECT_EQ(economy.GetReputation(ReputationMagic), 0);
    // Taking does not look at the capacity, so goods held above it can still be used up.
    EXPECT_EQ(economy.TakeItem(ItemMaterial, 100), 100);
    EXPECT_EQ(economy.GetStoredGoods(), 200);
}

TEST_F(DungeonEconomyTest, AKindOutsideTheGoodsOrANegativeTakeChangesNothing)
{
    CDungeonEconomy economy = Fresh();
    TestSupport::SetStock(economy, ItemMaterial, 50);
    const int32_t sum = economy.GetSyncSum();
    // Goods are the types 1 to 7. The values tried include both neighbours of that range, 0 and 8,
    // and each must give 0 without touching a counter.
    for (int32_t type : {0, -1, 8, 1000})
    {
        EXPECT_EQ(economy.StoreItem(5, type, true), 0) << type;
        EXPECT_EQ(economy.TakeItem(type, 5), 0) << type;
        EXPECT_EQ(economy.GetItem(type), 0) << type;
    }
    EXPECT_TRUE(m_log.Contains("StoreItem: item type 8 is not a kind of goods, nothing stored"));
    EXPECT_TRUE(m_log.Contains("TakeItem: item type 0 is not a kind of goods, nothing taken"));
    EXPECT_EQ(economy.TakeItem(ItemMaterial, -20), 0);
    // A negative store is allowed and lowers the stock, unlike a negative take. Asked for -80 with
    // 50 in stock, it stops at 0 and returns the change made, -50.
    EXPECT_EQ(economy.StoreItem(-80, ItemMaterial, false), -50) << "no counter below 0";
    EXPECT_EQ(economy.GetItem(ItemMaterial), 0);
    EXPECT_EQ(economy.GetStoredGoods(), 0);
    // The sync sum falls by 50 and not by 100, because it contains the total of stored goods but
    // not the entries of the single kinds.
    EXPECT_EQ(sum - 50, economy.GetSyncSum());
    EXPECT_TRUE(Events().empty());
}

TEST_F(DungeonEconomyTest, StockChangesRefreshTheStorehouseAndTreasureRooms)
{
    CDungeonEconomy economy = Fresh();
    uint16_t id = 20;
    // Two of the rooms show stock and the third, of type 4, does not. It is there to prove that
    // rooms of other types are left out of the refresh.
    for (int32_t type : {CActorRoom::kTypeStorehouse, CActorRoom::kTypeTreasure, 4})
        World().GetDungeon(1)->AddRoom(
            TestSupport::MakeTestRoomAt(World(), 1, "kitchen.room", type,
                                        World().GetDungeon(1)->GetGrid()->CellToPosition(2, 2)),
            id++);
    m_host.m_log.clear();
    economy.AlterStorehouses(1);
    // A change in the number of storehouses refreshes one room, whereas a change of goods
    // refreshes both stock rooms: 1, then 1 + 2 = 3, then 2 for the take and 1 for the treasure
    // pits, 6 in all.
    EXPECT_EQ(m_host.Names("Room::UpdateStockProps").size(), 1u);
    economy.StoreItem(5, ItemMush, false);
    EXPECT_EQ(m_host.Names("Room::UpdateStockProps").size(), 3u);
    economy.TakeItem(ItemMush, 5);
    economy.AlterTreasurePits(1);
    EXPECT_EQ(m_host.Names("Room::UpdateStockProps").size(), 6u);
}

TEST_F(DungeonEconomyTest, TechPointsTellTheLocalPlayerAndEverySixthGainBringsOneMore)
{
    CDungeonEconomy economy = Fresh();
    economy.SetCardModifier(ExtraTechOn6, 1);
    // Twelve gains of 2 make 24, and the sixth and the twelfth bring one more each, 26 in all.
    // This extra is part of the gain that triggers it, so there are still twelve gains and twelve
    // notices, the last of which carries the 26.
    for (int gain = 1; gain <= 12; ++gain)
        economy.AlterTechPoints(2, false);
    EXPECT_EQ(economy.GetTechPointGains(), 12);
    EXPECT_EQ(economy.GetTechPoints(), 24 + 2);
    ASSERT_EQ(m_host.m_kNotices.size(), 12u);
    EXPECT_EQ(m_host.m_kNotices.back().m_iNotice, 31);
    EXPECT_EQ(m_host.m_kNotices.back().m_iValue, 0);
    EXPECT_EQ(m_host.m_kNotices.back().m_iId, 26);
    // A spend larger than the stock stops at 0. It does not count as a gain either, so it cannot
    // shift which gain is the next sixth one.
    economy.AlterTechPoints(-100, false);
    EXPECT_EQ(economy.GetTechPoints(), 0);
    EXPECT_EQ(economy.GetTechPointGains(), 12);
    EXPECT_EQ(m_host.m_kNotices.size(), 12u) << "a spend sends no notice";
    EXPECT_TRUE(m_host.m_hud.GetEventLabels().empty()) << "no alert asked for";
    economy.AlterTechPoints(1, true);
    ASSERT_EQ(m_host.m_hud.GetEventLabels().size(), 1u);
    EXPECT_EQ(m_host.m_hud.GetEventLabels()[0].m_text, "message:gamealert.description_8");
    // The label holds a text key that is still to be looked up, which is what the flag says.
    // Labels whose text has already been put together carry false.
    EXPECT_TRUE(m_host.m_hud.GetEventLabels()[0].m_bLocalized);
    EXPECT_EQ(m_host.m_hud.GetEventLabels()[0].m_colour, kEventColour);
    // Another player's dungeon counts alike and tells nobody.
    m_host.m_hud = CScenarioHud();
    CDungeonEconomy other = Fresh(2);
    other.AlterTechPoints(3, true);
    EXPECT_EQ(other.GetTechPoints(), 3);
    EXPECT_TRUE(m_host.m_kNotices.empty());
    EXPECT_TRUE(m_host.m_hud.GetEventLabels().empty());
}

TEST_F(DungeonEconomyTest, SquadSlotsTakeTheirIdsAndTheSixthSquadOnlyCounts)
{
    CDungeonEconomy economy = Fresh();
    // Squad 40 gets slot 2 as asked. Squad 41 finds it taken and goes to the first free slot, 0;
    // 42 with -1 goes to 1, and 43 with the out-of-range 9 goes to 3. Squad 44 gets slot 4, which
    // leaves none for 45.
    economy.AssignSquadSlot(2, 40);
    economy.AssignSquadSlot(2, 41);
    economy.AssignSquadSlot(-1, 42);
    economy.AssignSquadSlot(9, 43);
    economy.AssignSquadSlot(4, 44);
    economy.AssignSquadSlot(0, 45);
    EXPECT_EQ(economy.GetSquadCount(), 6);
    const std::vector<int16_t> ids{41, 42, 40, 43, 44};
    for (int32_t slot = 0; slot < CDungeonEconomy::kSquadSlots; ++slot)
        EXPECT_EQ(economy.GetSquadId(slot), ids[size_t(slot)]) << slot;
    EXPECT_EQ(economy.FindSquadSlot(45), -1);
    EXPECT_EQ(economy.FindSquadSlot(43), 3);
    // The sixth squad is announced like the others although it has no slot.
    ASSERT_EQ(m_host.m_kNotices.size(), 6u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, 19);
    EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 1);
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, 40);
    // Releasing frees the slot and lowers the count to 5. A fresh dungeon has one slot unlocked,
    // and AssignSquadSlot filled all five regardless of that, so a new squad still cannot be
    // formed.
    economy.ReleaseSquadSlot(42);
    EXPECT_EQ(economy.FindSquadSlot(42), -1);
    EXPECT_EQ(economy.GetSquadCount(), 5);
    EXPECT_FALSE(economy.CanFormSquad());
}

TEST_F(DungeonEconomyTest, ANewSquadSlotTellsTheLocalPlayerAndTheScriptsOfEveryPeer)
{
    struct Case
    {
        int8_t dungeon;
        bool notice;
    };
    // The cases below take dungeon 1 as the local player's, so the test stops here if the sample
    // world is set up otherwise.
    ASSERT_EQ(World().GetLocalDungeonIndex(), 1);
    for (const Case c : {Case{1, true}, Case{2, false}})
    {
        m_host.m_hud = CScenarioHud();
        CDungeonEconomy economy = Fresh(c.dungeon);
        economy.UnlockSquadSlot();
        EXPECT_EQ(m_host.m_hud.GetEvents(),
                  c.notice ? std::vector<std::string>{"voiceactedmess:newsquad.description"}
                           : std::vector<std::string>{});
        EXPECT_EQ(economy.GetSquadSlots(), 2);
        if (c.notice)
        {
            ASSERT_EQ(m_host.m_kNotices.size(), 1u);
            EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, 33);
            // The notice carries the new number of slots, 2, and the dungeon it belongs to.
            EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 2);
            EXPECT_EQ(m_host.m_kNotices[0].m_iId, c.dungeon);
        }
        else
            EXPECT_TRUE(m_host.m_kNotices.empty());
        // The script call is expected in both cases, with the dungeon as its first argument, since
        // scripts run alike on every peer while the voice line and the notice are for the local
        // player.
        EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{"Script:DeliverNoticeNewAvailableSquad(" +
                                                              std::to_string(c.dungeon) + ",2)"});
    }
}

TEST_F(DungeonEconomyTest, IngredientsArePaidInOrderWithTheTrapDiscountOnMaterial)
{
    CDungeonEconomy economy = Fresh();
    TestSupport::SetStock(economy, ItemMaterial, 20);
    TestSupport::SetStock(economy, ItemMush, 4);
    economy.SetCardModifier(TrapCostLess, 25);
    // The list owns its records.
    TSheetRecords<CDataSheet_Ingredients> list{256};
    auto* material = new CDataSheet_Ingredients();
    material->Item = ItemMaterial;
    // The fraction shows the order of rounding. The amount is first cut to 10, then 25 percent off
    // gives 7.5, cut to 7; applying the discount to 10.9 directly would give 8.
    material->Amount = 10.9f;
    auto* mush = new CDataSheet_Ingredients();
    mush->Item = ItemMush;
    mush->Amount = 5.0f;
    ASSERT_TRUE(list.Append(material));
    EXPECT_TRUE(economy.CanAfford(list, 5));
    EXPECT_TRUE(economy.PayIngredients(list, 5));
    EXPECT_EQ(economy.GetMaterial(), 20 - 7) << "10 less 25 percent";
    EXPECT_TRUE(economy.PayIngredients(list, 1));
    EXPECT_EQ(economy.GetMaterial(), 3) << "no discount outside trap recipes";
    // Mush is added second on purpose: Material is paid first, and only then does the 4 in stock
    // fall short of the 5 needed.
    ASSERT_TRUE(list.Append(mush));
    TestSupport::SetStock(economy, ItemMaterial, 20);
    EXPECT_FALSE(economy.CanAfford(list, 5));
    // Payment goes through the list in order and stops at the first shortage without giving
    // anything back. A caller that wants all or nothing has to ask CanAfford first.
    EXPECT_FALSE(economy.PayIngredients(list, 5));
    EXPECT_EQ(economy.GetMaterial(), 13) << "those before the short one stay paid";
    // The whole list is given back at the discounted price, whether or not each entry had been
    // paid: Material goes from 13 to 20, and Mush from 4 to 9 although none was taken. The recipe
    // kind must be the one used for paying, or the discount would not match.
    economy.RestoreIngredients(list, 5);
    EXPECT_EQ(economy.GetMaterial(), 20);
    EXPECT_EQ(economy.GetItem(ItemMush), 9);
}

// The saved piece, field by field: name and width in bytes.
struct Field
{
    // Elements of one array share a name. Numbered uses it to find the count fields and the fields
    // that belong to the sync sum.
    std::string name;
    int width;
};

std::vector<Field> SavedFields()
{
    // The order here is the order in the stream, and the widths add up to 259 bytes. Numbered
    // fills the fields by position, so a field added or moved shifts the multiples of 1001 that
    // the tests expect.
    std::vector<Field> fields{{"dungeonIndex", 1}, {"mana", 4}, {"maxMana", 4}, {"arcaniumCount", 4}};
    fields.push_back({"reputationCount", 4});
    for (int i = 0; i < 4; ++i)
        fields.push_back({"reputation", 4});
    for (const char* name :
         {"peakReputation", "dungeonLevel", "squadUnlockIndex", "techPoints", "techPointGains"})
        fields.push_back({name, 4});
    fields.push_back({"itemCount", 4});
    // The count before the items is 8, but only entries 1 to 7 follow it, since entry 0 stands for
    // no kind of goods.
    for (int i = 1; i < 8; ++i)
        fields.push_back({"items", 4});
    for (const char* name : {"storehouses", "treasurePits", "storedGoods", "storedTreasure", "baseMaxWorkers",
                             "workers", "monsters", "baseMaxTraps", "reserved"})
        fields.push_back({name, 4});
    fields.push_back({"squadSlots", 4});
    fields.push_back({"squads", 4});
    for (int i = 0; i < 5; ++i)
        fields.push_back({"squadIds", 2});
    for (int i = 0; i < 30; ++i)
        fields.push_back({"cardModifiers", 4});
    return fields;
}

// A saved piece with every field numbered in order; the counts are the ones given.
Bytes Numbered(uint32_t& sum, uint32_t reputations = 4, uint32_t items = 8)
{
    // The maximum mana, the reputations, the single items and the monsters are among the fields
    // left out, so a difference in those alone does not show in this sum.
    const std::set<std::string> summed{
        "mana",        "dungeonLevel", "squadUnlockIndex", "techPoints",     "techPointGains",
        "storehouses", "treasurePits", "storedGoods",      "storedTreasure", "baseMaxWorkers",
        "workers",     "baseMaxTraps", "reserved",         "squadSlots",     "squads"};
    Bytes bytes;
    sum = 0;
    int32_t value = 0;
    for (const Field& field : SavedFields())
    {
        // The value also advances for fields that get another content, so field n holds n x 1001
        // wherever its width allows. Two fields read in the wrong order therefore give a wrong
        // number.
        value += 1001;
        // The one-byte dungeon index gets a plain 2. The squad ids wrap at 16 bits: field 34 would
        // be 34034 and is stored as -31502, the same conversion the test makes for its expected
        // value.
        int32_t stored = field.width == 1 ? 2 : field.width == 2 ? int16_t(value) : value;
        // Only the number written changes. The entries after it stay as they are, so a piece with
        // a wrong count still has its full length and must be refused for the count itself.
        if (field.name == "reputationCount")
            stored = int32_t(reputations);
        if (field.name == "itemCount")
            stored = int32_t(items);
        SerialTest::Put(bytes, uint32_t(stored), field.width);
        if (summed.count(field.name))
            sum += uint32_t(stored);
    }
    return bytes;
}

TEST_F(DungeonEconomyTest, TheSavedPieceHasItsNineRowsInOrderAndTheSyncSumFifteenCounters)
{
    uint32_t sum = 0;
    const Bytes bytes = Numbered(sum);
    EXPECT_EQ(bytes.size(), 259u);
    CDungeonEconomy economy(&World());
    ASSERT_TRUE(SerialTest::ReadBytes(economy, bytes));
    EXPECT_EQ(economy.GetDungeonIndex(), 2);
    EXPECT_EQ(economy.GetMana(), 1001 * 2);
    EXPECT_EQ(economy.GetItem(ItemMush), 1001 * 16) << "entry 0 is not stored";
    EXPECT_EQ(economy.GetSquadId(0), int16_t(1001 * 34));
    EXPECT_EQ(economy.GetCardModifier(LightningLessCooldown), 1001 * 68);
    EXPECT_EQ(economy.GetSyncSum(), int32_t(sum));
    EXPECT_EQ(SerialTest::WriteBytes(economy), bytes) << "written back byte for byte";
    EXPECT_TRUE(m_host.m_kNotices.empty()) << "a read recomputes and tells nothing";

    NetSyncCrcs sums;
    economy.AddSyncValues(sums);
    // The same sum is added to the dungeon statistics and to the overall checksum, while the
    // separate dungeon entry stays untouched.
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON_STATS], int32_t(sum));
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CRC], int32_t(sum));
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], 0);
}

TEST_F(DungeonEconomyTest, APieceWithOtherCountsOrCutShortLeavesTheEconomyAsItWas)
{
    CDungeonEconomy economy = Fresh();
    TestSupport::SetStock(economy, ItemMaterial, 77);
    const Bytes before = SerialTest::WriteBytes(economy);
    uint32_t sum = 0;
    Bytes cut = Numbered(sum);
    // The piece now ends inside the last card modifier. Every field before it can be read, and
    // still none of them may reach the economy.
    cut.pop_back();
    for (const Bytes& bad : {Numbered(sum, 5, 8), Numbered(sum, 4, 9), Numbered(sum, 3, 8), cut})
    {
        EXPECT_FALSE(SerialTest::ReadBytes(economy, bad));
        // Comparing the whole saved piece also covers fields without a getter here, so a read that
        // fails halfway cannot leave part of its values behind.
        EXPECT_EQ(SerialTest::WriteBytes(economy), before);
        EXPECT_EQ(economy.GetMaterial(), 77);
    }
}

TEST_F(DungeonEconomyTest, ABareEconomySavesItsStartValues)
{
    CDungeonEconomy economy;
    const Bytes bytes = SerialTest::WriteBytes(economy);
    ASSERT_EQ(bytes.size(), 259u);
    EXPECT_EQ(bytes[0], 0);
    // The level and squad-unlock index stand at -1, the trap allowance at 5, the squad ids at -1.
    const size_t level = 1 + 3 * 4 + 5 * 4 + 4;
    EXPECT_EQ(SerialTest::Stream({{0xFFFFFFFF, 4}, {0xFFFFFFFF, 4}}),
              Bytes(bytes.begin() + long(level), bytes.begin() + long(level + 8)));
    // Skipped are the level, the unlock index and both tech counters, then the item count with
    // seven items, then the seven counters from storehouses to monsters, which gives offset 113.
    const size_t traps = level + 4 * 4 + 8 * 4 + 7 * 4;
    EXPECT_EQ(bytes[traps], 5);
    // The trap allowance and the three counters after it take 16 bytes. Five ids of two bytes
    // follow, and -1 in each makes ten bytes of 0xFF.
    const size_t squads = traps + 4 * 4;
    EXPECT_EQ(Bytes(bytes.begin() + long(squads), bytes.begin() + long(squads + 10)), Bytes(10, 0xFF));
    // Of the fifteen counters only the level, the unlock index and the trap allowance differ from
    // 0 at the start, so the sum is 3.
    EXPECT_EQ(economy.GetSyncSum(), -1 + -1 + 5);
}
} // namespace
