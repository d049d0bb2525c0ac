// The dungeon economy: its set-up by style and configuration, the dungeon level from the
// reputation, paying material and gold, a new squad slot's notice and script, its saved piece
// byte by byte and the fifteen counters of its sync sum.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;
using SerialTest::Bytes;

namespace
{
class DungeonEconomyTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    const CDataSheet_Config* Config() { return World().GetConfig(); }
};

TEST_F(DungeonEconomyTest, SetUpTakesTheStyleAndTheConfigurationsManaAndGrantsTheFirstLevel)
{
    ASSERT_NE(Config(), nullptr);
    ASSERT_GE(Config()->DungeonLevels.Count(), 1);
    const auto* first = Config()->DungeonLevels.GetAt(0);
    for (int32_t style : {0, 1})
    {
        CDungeonEconomy economy;
        EXPECT_EQ(economy.GetDungeonLevel(), -1);
        EXPECT_EQ(economy.GetBaseMaxTraps(), 5);
        economy.Init(2, style, Config());
        EXPECT_EQ(economy.GetDungeonIndex(), 2);
        EXPECT_EQ(economy.GetMaxMana(), Config()->MaxMana);
        EXPECT_EQ(economy.GetDungeonLevel(), 0) << "a sum of 0 reaches the first entry";
        const int32_t styleWorkers = style == 1 ? CDungeonEconomy::kStyleOneWorkers : 0;
        EXPECT_EQ(economy.GetBaseMaxWorkers(), styleWorkers + first->MaxWorkersBonus) << style;
        EXPECT_EQ(economy.GetBaseMaxTraps(), 5 + first->MaxTrapsBonus) << style;
    }
    CDungeonEconomy bare;
    bare.Init(1, 0, nullptr);
    EXPECT_EQ(bare.GetMaxMana(), 0);
    EXPECT_EQ(bare.GetDungeonLevel(), -1);
}

TEST_F(DungeonEconomyTest, TheLevelFollowsTheReputationSumUpwardsOnly)
{
    const auto& levels = Config()->DungeonLevels;
    ASSERT_GE(levels.Count(), 3);
    CDungeonEconomy economy;
    economy.Init(1, 0, Config());
    const int32_t workers = economy.GetBaseMaxWorkers();
    // Just above the first threshold, spread over the three counters: the second entry.
    economy.SetReputation(1, levels.GetAt(0)->Reputation);
    economy.SetReputation(2, 1);
    economy.SetReputation(3, 0);
    economy.UpdateDungeonLevel();
    EXPECT_EQ(economy.GetDungeonLevel(), 1);
    EXPECT_EQ(economy.GetPeakReputation(), levels.GetAt(0)->Reputation + 1);
    EXPECT_EQ(economy.GetBaseMaxWorkers(), workers + levels.GetAt(1)->MaxWorkersBonus);
    // Falling back does not lower the level or the peak.
    economy.SetReputation(1, 0);
    economy.UpdateDungeonLevel();
    EXPECT_EQ(economy.GetDungeonLevel(), 1);
    EXPECT_EQ(economy.GetPeakReputation(), levels.GetAt(0)->Reputation + 1);
    // Past the last threshold: nothing changes.
    economy.SetReputation(2, levels.GetAt(levels.Count() - 1)->Reputation + 1);
    economy.UpdateDungeonLevel();
    EXPECT_EQ(economy.GetDungeonLevel(), 1);
    // Type 0 reads 0 and is never set.
    economy.SetReputation(0, 50);
    EXPECT_EQ(economy.GetReputation(0), 0);
}

TEST_F(DungeonEconomyTest, MaterialAndGoldChangeTheirStoreWithThem)
{
    CDungeonEconomy economy;
    economy.AlterItem(ItemMaterial, 300);
    economy.PayMaterial(120);
    EXPECT_EQ(economy.GetMaterial(), 180);
    EXPECT_EQ(economy.GetStoredGoods(), -120) << "the store changes by the paid amount";
    economy.AlterGold(500);
    economy.AlterGold(-200);
    EXPECT_EQ(economy.GetGold(), 300);
    EXPECT_EQ(economy.GetItem(ItemArtifact), 300);
    EXPECT_EQ(economy.GetStoredTreasure(), 300);
    for (int32_t type : {0, -1, 8, 1000})
    {
        economy.AlterItem(type, 5);
        EXPECT_EQ(economy.GetItem(type), 0) << type;
    }
}

TEST_F(DungeonEconomyTest, ANewSquadSlotTellsTheLocalPlayerAndTheScripts)
{
    struct Case
    {
        int8_t dungeon;
        bool notice;
    };
    ASSERT_EQ(World().GetLocalDungeonIndex(), 1);
    for (const Case c : {Case{1, true}, Case{2, false}})
    {
        m_host.m_kNotices.clear();
        m_host.m_kScripts.clear();
        CDungeonEconomy economy;
        economy.Init(c.dungeon, 0, Config());
        const int32_t slots = economy.GetSquadSlots();
        economy.UnlockSquadSlot(World());
        EXPECT_EQ(economy.GetSquadSlots(), slots + 1);
        if (c.notice)
        {
            ASSERT_EQ(m_host.m_kNotices.size(), 1u);
            EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, 33);
            EXPECT_EQ(m_host.m_kNotices[0].m_iValue, slots + 1);
            EXPECT_EQ(m_host.m_kNotices[0].m_iId, c.dungeon);
        }
        else
            EXPECT_TRUE(m_host.m_kNotices.empty());
        EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{"Script:DeliverNoticeNewAvailableSquad(" +
                                                              std::to_string(c.dungeon) + "," +
                                                              std::to_string(slots + 1) + ")"});
    }
}

// The saved piece, field by field: name and width in bytes.
struct Field
{
    std::string name;
    int width;
};

std::vector<Field> SavedFields()
{
    std::vector<Field> fields{{"dungeonIndex", 1}, {"mana", 4}, {"maxMana", 4}, {"arcaniumCount", 4}};
    for (int i = 0; i < 4; ++i)
        fields.push_back({"reputation", 4});
    for (const char* name :
         {"peakReputation", "dungeonLevel", "squadUnlockIndex", "techPoints", "techPointGains"})
        fields.push_back({name, 4});
    for (int i = 0; i < 8; ++i)
        fields.push_back({"items", 4});
    for (const char* name : {"storehouses", "treasurePits", "storedGoods", "storedTreasure", "baseMaxWorkers",
                             "workers", "monsters", "baseMaxTraps", "reserved"})
        fields.push_back({name, 4});
    for (int i = 0; i < 5; ++i)
        fields.push_back({"squadIds", 2});
    fields.push_back({"squadSlots", 4});
    fields.push_back({"squads", 4});
    for (int i = 0; i < 30; ++i)
        fields.push_back({"cardModifiers", 4});
    fields.push_back({"roomPriceReduction", 4});
    fields.push_back({"packageDiscount", 4});
    return fields;
}

TEST_F(DungeonEconomyTest, TheSavedPieceCarriesEveryFieldAndTheSyncSumFifteenOfThem)
{
    const std::set<std::string> summed{
        "mana",        "dungeonLevel", "squadUnlockIndex", "techPoints",     "techPointGains",
        "storehouses", "treasurePits", "storedGoods",      "storedTreasure", "baseMaxWorkers",
        "workers",     "baseMaxTraps", "reserved",         "squadSlots",     "squads"};
    Bytes bytes;
    uint32_t sum = 0;
    int32_t value = 0;
    for (const Field& field : SavedFields())
    {
        value += 1001;
        const int32_t stored = field.width == 1 ? 2 : field.width == 2 ? int16_t(value) : value;
        SerialTest::Put(bytes, uint32_t(stored), field.width);
        if (summed.count(field.name))
            sum += uint32_t(stored);
    }
    CDungeonEconomy economy;
    ASSERT_TRUE(SerialTest::ReadBytes(economy, bytes));
    EXPECT_EQ(economy.GetDungeonIndex(), 2);
    EXPECT_EQ(economy.GetSyncSum(), int32_t(sum));
    EXPECT_EQ(SerialTest::WriteBytes(economy), bytes) << "written back byte for byte";

    NetSyncCrcs sums;
    economy.AddSyncValues(sums);
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON_STATS], int32_t(sum));
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CRC], int32_t(sum));
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], 0);

    bytes.pop_back();
    CDungeonEconomy cut;
    EXPECT_FALSE(SerialTest::ReadBytes(cut, bytes)) << "a short piece fails";
}

TEST_F(DungeonEconomyTest, ANewEconomySavesItsStartValues)
{
    CDungeonEconomy economy;
    const Bytes bytes = SerialTest::WriteBytes(economy);
    size_t size = 0;
    for (const Field& field : SavedFields())
        size += size_t(field.width);
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes[0], 0xFF) << "no dungeon yet";
    // The level and squad-unlock index stand at -1, the trap allowance at 5, the squad ids at -1.
    const size_t level = 1 + 3 * 4 + 4 * 4 + 4;
    EXPECT_EQ(SerialTest::Stream({{0xFFFFFFFF, 4}, {0xFFFFFFFF, 4}}),
              Bytes(bytes.begin() + long(level), bytes.begin() + long(level + 8)));
    const size_t traps = level + 4 * 4 + 8 * 4 + 7 * 4;
    EXPECT_EQ(bytes[traps], 5);
    const size_t squads = traps + 8;
    EXPECT_EQ(Bytes(bytes.begin() + long(squads), bytes.begin() + long(squads + 10)), Bytes(10, 0xFF));
    EXPECT_EQ(economy.GetSyncSum(), -1 + -1 + 5);
}
} // namespace
