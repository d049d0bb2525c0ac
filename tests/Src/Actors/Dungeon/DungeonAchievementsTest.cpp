// In-game achievements and the game-event hub: distinct keys, filters, completed records, the
// tech points of completions (the deck's extra every fifth), the local player's label and
// statistics, nothing while a save loads, and the saved piece with its row counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Dungeon/AchievementRowsFixture.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;
using SerialTest::Bytes;

namespace
{
// The achievement class of room events. It doubles as the index of the row in GetRow and
// GetCompletions.
constexpr int32_t kRoom = 2;
constexpr int32_t kBuildRoom = 13;

class DungeonAchievementsTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    // The attached rows belong to this fixture, whose members are destroyed before those of the
    // base class that holds the world, so they are detached while both still exist. Both dungeons
    // are detached whichever one a test used, and also when it attached nothing.
    void TearDown() override
    {
        DungeonTest::CTestAchievements::Detach(World(), 1);
        DungeonTest::CTestAchievements::Detach(World(), 2);
    }
    CDungeonEconomy& Economy(int8_t dungeon = 1) { return World().GetPlayerDungeon(dungeon)->GetEconomy(); }
    void Record(int32_t achievementClass, int32_t type, int8_t dungeon, int32_t amount, uint32_t key = 0,
                int32_t filter = 0)
    {
        RecordGameEvent(World(), achievementClass, type, dungeon, amount, key, filter);
    }
    // The tech points of the notices 31 the local player got.
    std::vector<int32_t> TechNotices() const
    {
        // The m_iId of notice 31 carries the total of tech points after the gain, not the gain
        // itself, so the list also shows the order in which points came in.
        std::vector<int32_t> points;
        for (const SessionTest::SNotice& notice : m_host.m_kNotices)
            if (notice.m_iNotice == 31)
                points.push_back(notice.m_iId);
        return points;
    }

    // Add takes the class, the event type, the filter, the target amount and whether keys must be
    // distinct. Tests fill the rows first and then attach them to the dungeon whose events they
    // should hear.
    DungeonTest::CTestAchievements m_rows;
};

// The piece as a root of its own, written with a clan.
struct SAchievementsRoot
{
    CDungeonAchievements* m_pRows;
    int32_t m_iClan;
    void Serialize(ZorRenderer::Serializer s) { m_pRows->Serialize(s, m_iClan); }
};

TEST_F(DungeonAchievementsTest, ADistinctRecordCountsEachKeyOnceAndFiltersMustMatch)
{
    ASSERT_TRUE(m_rows.Add(kRoom, kBuildRoom, 0, 3, true));
    ASSERT_TRUE(m_rows.Add(4, 23, 2, 1, false)); // level index 2
    m_rows.Attach(World(), 1);
    // The key of a room event is the checksum of the room's file name, so building the same room
    // again brings a key the record already holds and the value stays at 1.
    const uint32_t kitchen = Common::Crc32String("kitchen.room", 0xFFFFFFFFu);
    for (int i = 0; i < 3; ++i)
        Record(kRoom, kBuildRoom, 1, 1, kitchen);
    EXPECT_EQ(m_rows.GetRow(kRoom)[0]->m_iValue, 1) << "three rooms of one name";
    Record(kRoom, kBuildRoom, 1, 1, Common::Crc32String("prison.room", 0xFFFFFFFFu));
    EXPECT_FALSE(m_rows.GetRow(kRoom)[0]->m_bDone);
    // The type matches but the class does not, so key 77 is not added to this row. It stands at
    // two keys until key 78 brings the third and reaches the target of 3.
    Record(3, kBuildRoom, 1, 1, 77); // another class
    Record(kRoom, kBuildRoom, 1, 1, 78);
    EXPECT_TRUE(m_rows.GetRow(kRoom)[0]->m_bDone);
    EXPECT_EQ(m_rows.GetRow(kRoom)[0]->m_aKeys.Count(), 3);

    // Levels on both sides of the wanted index 2 are tried, which shows that the filter has to be
    // equal and is not a minimum.
    for (int32_t level : {1, 3})
        Record(4, 23, 1, 1, 0, level);
    EXPECT_FALSE(m_rows.GetRow(4)[0]->m_bDone);
    Record(4, 23, 1, 1, 0, 2);
    EXPECT_TRUE(m_rows.GetRow(4)[0]->m_bDone);
}

TEST_F(DungeonAchievementsTest, ADoneRecordIgnoresEventsAndMayPassItsTargetByTheLastAmount)
{
    ASSERT_TRUE(m_rows.Add(3, 16, 0, 10, false));
    m_rows.Attach(World(), 2);
    Record(3, 16, 2, 4);
    // The whole amount is added before the target is compared: 4 + 25 gives 29 against a target of
    // 10, and the value is not cut back.
    Record(3, 16, 2, 25);
    EXPECT_EQ(m_rows.GetRow(3)[0]->m_iValue, 29);
    EXPECT_TRUE(m_rows.GetRow(3)[0]->m_bDone);
    Record(3, 16, 2, 5);
    EXPECT_EQ(m_rows.GetRow(3)[0]->m_iValue, 29);
    EXPECT_EQ(Economy(2).GetTechPoints(), 1) << "the completion's point";
    // Completions are counted downwards from zero, so one completion reads -1 and six read -6.
    EXPECT_EQ(m_rows.m_rows.GetCompletions(3), -1);
    EXPECT_TRUE(m_host.m_hud.GetEventLabels().empty()) << "another player's completion shows nothing";
    EXPECT_TRUE(TechNotices().empty());
}

TEST_F(DungeonAchievementsTest, EveryFifthCompletionOfARowBringsTheDecksExtraPointsBeforeTheOne)
{
    const char text[] = "Achievement: %s";
    m_host.m_texts.SetText("message:gamealert.description_0", text);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(m_rows.Add(kRoom, 12, 0, 1, false));
    const char name[] = "achievement.dig_1.name";
    // The length passed leaves out the terminating zero. Only the first of the six sheets gets a
    // name, which the label checks at the end rely on.
    m_rows.m_sheets[0]->Name.Assign(name, sizeof(name) - 1);
    m_rows.Attach(World(), 1);
    Economy().SetCardModifier(CardExtraTechOnDeck, 3);
    m_host.m_kNotices.clear();
    Record(kRoom, 12, 1, 1);
    EXPECT_EQ(m_rows.m_rows.GetCompletions(kRoom), -6) << "one event completes all six";
    EXPECT_EQ(Economy().GetTechPoints(), 6 + 3);
    // The fifth completion first adds the deck's 3, from 4 to 7, and then its own point for 8; the
    // sixth ends at 9. The extra is a gain of its own with its own notice, hence seven gains for
    // six completions.
    EXPECT_EQ(TechNotices(), (std::vector<int32_t>{1, 2, 3, 4, 7, 8, 9}));
    EXPECT_EQ(Economy().GetTechPointGains(), 7);
    ASSERT_EQ(m_host.m_hud.GetEventLabels().size(), 6u);
    const CScenarioHud::SEvent& label = m_host.m_hud.GetEventLabels()[0];
    EXPECT_EQ(label.m_text, "Achievement: achievement.dig_1.name");
    EXPECT_EQ(label.m_colour, kEventColour);
    EXPECT_FALSE(label.m_bLocalized);
    // A record without a name still gets its label, with an empty text in the place of %s.
    EXPECT_EQ(m_host.m_hud.GetEventLabels()[1].m_text, "Achievement: ");
}

TEST_F(DungeonAchievementsTest, TheStatisticsHearOnlyTheLocalPlayersEventsWithoutTheClass)
{
    ASSERT_TRUE(m_rows.Add(kRoom, kBuildRoom, 0, 100, false));
    m_rows.Attach(World(), 1);
    Record(kRoom, kBuildRoom, 2, 1, 77);
    EXPECT_TRUE(m_host.m_kStats.empty());
    Record(kRoom, kBuildRoom, 1, 2, 77, 4);
    Record(-1, 32, 1, 1, 5); // no class: the statistics only
    // Each entry reads type, amount, key, filter. The event of dungeon 2 is missing, while the one
    // without a class is there although no row could take it.
    EXPECT_EQ(m_host.m_kStats, (std::vector<std::string>{"13,2,77,4", "32,1,5,0"}));
    EXPECT_EQ(m_rows.GetRow(kRoom)[0]->m_iValue, 0) << "another filter";
}

TEST_F(DungeonAchievementsTest, EventsWhileASaveLoadsChangeNothing)
{
    ASSERT_TRUE(m_rows.Add(kRoom, kBuildRoom, 0, 1, false));
    m_rows.Attach(World(), 1);
    m_host.m_bLoadingSave = true;
    Record(kRoom, kBuildRoom, 1, 1);
    // A mana spend records a game event by itself, so this covers events raised inside the economy
    // as well as those recorded directly.
    Economy().AlterMana(-10);
    m_host.m_bLoadingSave = false;
    EXPECT_EQ(m_rows.GetRow(kRoom)[0]->m_iValue, 0);
    EXPECT_FALSE(m_rows.GetRow(kRoom)[0]->m_bDone);
    EXPECT_TRUE(m_host.m_kStats.empty());
    EXPECT_EQ(Economy().GetTechPoints(), 0);
}

TEST_F(DungeonAchievementsTest, AClanOutsideTheListTakesItsFirstEntry)
{
    CDungeonAchievements rows;
    rows.Setup(&World(), 1);
    rows.Init(9);
    for (int32_t k = 0; k < CDungeonAchievements::kClasses; ++k)
        EXPECT_EQ(rows.GetRow(k).Count(), 1) << k;
    // Clan 9 has no entry, yet the rows are filled from the first one, recognised here by the type
    // of its record in row 1.
    EXPECT_EQ(rows.GetRow(1)[0]->m_pAchievement->Type, 7);
    CDungeonAchievements bare;
    bare.Init(0);
    EXPECT_TRUE(bare.GetRow(0).IsEmpty()) << "no world, no scenario: no rows";
}

TEST_F(DungeonAchievementsTest, TheSavedPieceKeepsTheProgressAndRefusesRowsOfAnotherList)
{
    CDungeonAchievements& rows = World().GetPlayerDungeon(1)->GetAchievementRows();
    Record(kRoom, 2, 1, 2, 0xAABBCCDD); // the sample room achievement counts distinct keys
    Record(kRoom, 2, 1, 1, 0x11);
    Record(4, 23, 1, 1, 0, 2); // completes the reputation achievement
    SAchievementsRoot root{&rows, 1};
    const Bytes bytes = SerialTest::WriteBytes(root);
    Bytes expected = SerialTest::Stream({{1, 1}, {1, 4}});
    // A record is saved as its value in four bytes, the done flag in one, the number of keys in
    // four and then four bytes for each key.
    auto record = [&expected](int32_t value, bool done, std::vector<uint32_t> keys)
    {
        SerialTest::Put(expected, uint32_t(value), 4);
        SerialTest::Put(expected, done ? 1 : 0, 1);
        SerialTest::Put(expected, uint32_t(keys.size()), 4);
        for (uint32_t key : keys)
            SerialTest::Put(expected, key, 4);
    };
    for (int32_t k = 0; k < CDungeonAchievements::kClasses; ++k)
    {
        SerialTest::Put(expected, uint32_t(k == 4 ? -1 : 0), 4); // completions
        SerialTest::Put(expected, 1, 4);                         // records in the row
        // The value is the sum of the amounts, 2 + 1, and not the number of keys, which is 2. Keys
        // are saved in the order they came.
        if (k == kRoom)
            record(3, false, {0xAABBCCDD, 0x11});
        else
            record(k == 4 ? 1 : 0, k == 4, {});
    }
    EXPECT_EQ(bytes, expected);

    CDungeonAchievements read;
    read.Setup(&World(), 1);
    // The reading root starts with clan 0 although the piece was written with clan 1; the rows
    // must still match and give the same bytes when written again.
    SAchievementsRoot readRoot{&read, 0};
    ASSERT_TRUE(SerialTest::ReadBytes(readRoot, bytes));
    EXPECT_EQ(read.GetRow(kRoom)[0]->m_iValue, 3);
    EXPECT_EQ(read.GetCompletions(4), -1);
    EXPECT_TRUE(read.GetRow(4)[0]->m_bDone);
    SAchievementsRoot again{&read, 1};
    EXPECT_EQ(SerialTest::WriteBytes(again), bytes);

    // A row with a record more than the clan's list has.
    Bytes longer = bytes;
    // Five bytes precede the first row and its completions take four, so its record count starts
    // at offset 9. The low byte comes first, and setting it to 2 claims one record too many.
    const size_t craftCount = 1 + 4 + 4;
    longer[craftCount] = 2;
    CDungeonAchievements refused;
    refused.Setup(&World(), 1);
    SAchievementsRoot refusedRoot{&refused, 0};
    EXPECT_FALSE(SerialTest::ReadBytes(refusedRoot, longer));
    EXPECT_TRUE(m_log.Contains("achievement rows do not match the clan's list"));
    // A key count past the bytes there are.
    Bytes keys = bytes;
    // From the record count this skips the count, the value and the done flag, to offset 18. The
    // byte changed is the highest of the four, which makes the key count 0x7F000000.
    const size_t craftKeys = craftCount + 4 + 4 + 1;
    keys[craftKeys + 3] = 0x7F;
    EXPECT_FALSE(SerialTest::ReadBytes(refusedRoot, keys));
}
} // namespace
