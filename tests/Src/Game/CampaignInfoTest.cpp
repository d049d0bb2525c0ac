// The campaign record: a fresh record's round trip, its tagged layout, the inter-scenario
// values, entry tags without an entry, and damaged records received from a host.
#include <gtest/gtest.h>

#include <random>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Game/ByteWriter.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Profile.h"
#include "Src/Game/ProfileTestSupport.h"
#include "Support/AssertCapture.h"

using namespace Gnar;
using TestBytes::CByteWriter;

namespace
{
// Saves campaign records to bytes and reads them back, both with
// SerializationManager::SerializeRoot, where the stream decides the direction. Write and Read wrap
// the two directions, and Entry builds by hand the bytes expected for one player entry. The tests
// pin the tagged layout, then feed in records with stray tags, cut ends, bad counts and flipped
// bits, and last pass a record through a profile. Write expects success itself, while Read returns
// the result, because several tests want a refusal.
std::string Write(CCampaignInfo& record)
{
    ZorRenderer::IOSTreamMemory memory;
    memory.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    EXPECT_TRUE(manager.SerializeRoot(record, &memory));
    // The stream was opened for writing, so it is switched before its contents are copied out.
    memory.SwitchToReading();
    std::string bytes(size_t(memory.GetSize()), '\0');
    memory.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// The const_cast is there for the stream's parameter type; the stream is local and doesn't outlive
// the caller's bytes.
bool Read(const std::string& bytes, CCampaignInfo& record)
{
    ZorRenderer::IOSTreamExistingMemory stream(const_cast<char*>(bytes.data()), uint32_t(bytes.size()), false,
                                               true);
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(record, &stream);
}

// The tags of one entry with its values and empty lists.
CByteWriter& Entry(CByteWriter& bytes, int32_t color, int32_t profileValue, int32_t points,
                   int32_t experience, int32_t level)
{
    // Tag 7 opens an entry and has no value. Tags 0, 14, 1, 2 and 3 each carry one number: colour,
    // profile value, points, experience and level.
    bytes.I32(7).I32(0).I32(color).I32(14).I32(profileValue).I32(1).I32(points).I32(2).I32(experience);
    // Tags 4, 12 and 5 are the upgrades, scenario upgrades and quests, each with a count of 0.
    // Only the quests have a further 64-bit value after the count.
    bytes.I32(3).I32(level).I32(4).I32(0).I32(12).I32(0).I32(5).I32(0).I64(0);
    return bytes;
}

// Adds nothing to its base, which supplies Get for the upgrade sheets, but gives the tests their
// suite name.
class CampaignInfoTest : public ProfileSheets::CProfileSheetsTest
{
};

TEST_F(CampaignInfoTest, AFreshRecordReadsBackAsConstructed)
{
    CCampaignInfo written(3);
    const std::string bytes = Write(written);

    CByteWriter expected;
    // The constructor argument becomes the colour of entry 0 alone; the other three entries keep
    // -1.
    Entry(expected, 3, -1, 0, 0, 0);
    for (int i = 1; i < 4; ++i)
        Entry(expected, -1, -1, 0, 0, 0);
    expected.I32(6).I32(0).I32(8).I32(0).I64(0);
    // Stamp and time are taken from the written record, so the expected bytes hold whatever the
    // constructor chose.
    expected.I32(10).I64(int64_t(written.m_uCreationStamp)).I32(11).I64(written.m_iCreationTime);
    // The campaign flag is written even when false, and tag 9 ends the record.
    expected.I32(13).U8(0).I32(9);
    EXPECT_EQ(bytes, expected.Bytes());

    CCampaignInfo read;
    read.m_bCampaign = true; // cleared by the read
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_EQ(read.m_aEntries[0].m_iColorIndex, 3);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.m_aEntries[i].m_iColorIndex, i == 0 ? 3 : -1);
        EXPECT_EQ(read.m_aEntries[i].m_iProfileValue, -1);
        EXPECT_EQ(read.m_aEntries[i].m_iUpgradePoints, 0);
        EXPECT_EQ(read.m_aEntries[i].m_iExperience, 0);
        EXPECT_EQ(read.m_aEntries[i].m_iLevel, 0);
        EXPECT_TRUE(read.m_aEntries[i].m_kUpgrades.IsEmpty());
        EXPECT_TRUE(read.m_aEntries[i].m_kCompletedQuests.IsEmpty());
        EXPECT_TRUE(read.m_aEntries[i].m_kScenarioUpgrades.IsEmpty());
    }
    EXPECT_EQ(read.m_iCampaignValue, 0);
    EXPECT_EQ(read.m_kInterScenarioData.Count(), 0);
    EXPECT_FALSE(read.m_bCampaign);
    EXPECT_EQ(read.m_uCreationStamp, written.m_uCreationStamp);
}

TEST_F(CampaignInfoTest, EveryFieldReadsBackAndUnknownUpgradesBecomeEmptyEntries)
{
    CCampaignInfo written(1);
    auto* fireFist = Get<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade");
    ASSERT_NE(fireFist, nullptr);
    CCampaignPlayerEntry& entry = written.m_aEntries[2];
    entry.m_iUpgradePoints = 2;
    entry.m_iLevel = 4;
    entry.m_kUpgrades.Add(fireFist);
    // The first half has its top bit set and the second is negative, so a reader that mixed up
    // signed and unsigned would show.
    entry.m_kCompletedQuests.Add({0xDEADBEEFu, -3});
    CScenarioUpgrades list;
    list.m_iScenarioKey = 77;
    list.m_kUpgrades.Add(fireFist);
    entry.m_kScenarioUpgrades.Add(list);
    written.m_iCampaignValue = 12;
    written.SetInterScenarioData(InterScenario_AdvisorChosen, 5);
    written.SetInterScenarioData(InterScenario_Chapter1Ended, 1);
    written.m_bCampaign = true;
    std::string bytes = Write(written);

    CCampaignInfo read;
    ASSERT_TRUE(Read(bytes, read));
    const CCampaignPlayerEntry& back = read.m_aEntries[2];
    EXPECT_EQ(back.m_iUpgradePoints, 2);
    EXPECT_EQ(back.m_iLevel, 4);
    ASSERT_EQ(back.m_kUpgrades.Count(), 1);
    EXPECT_EQ(back.m_kUpgrades[0], fireFist);
    // The list is sized to the stored count, with no spare room.
    EXPECT_EQ(back.m_kUpgrades.Capacity(), 1);
    ASSERT_EQ(back.m_kCompletedQuests.Count(), 1);
    EXPECT_EQ(back.m_kCompletedQuests[0].first, 0xDEADBEEFu);
    EXPECT_EQ(back.m_kCompletedQuests[0].second, -3);
    ASSERT_EQ(back.m_kScenarioUpgrades.Count(), 1);
    EXPECT_EQ(back.m_kScenarioUpgrades[0].m_iScenarioKey, 77);
    ASSERT_EQ(back.m_kScenarioUpgrades[0].m_kUpgrades.Count(), 1);
    EXPECT_EQ(read.m_iCampaignValue, 12);
    EXPECT_EQ(read.GetInterScenarioData(InterScenario_AdvisorChosen), 5);
    // This value was never set, and -1 is the answer for a missing one.
    EXPECT_EQ(read.GetInterScenarioData(InterScenario_Chapter2Ended), -1);
    EXPECT_TRUE(read.m_bCampaign);

    // A sheet that no longer exists reads back as an empty entry of its list.
    const std::string name = "FireFist.dungeonlordupgrade";
    // The name occurs twice, in the upgrades and in the scenario upgrades. The search finds the
    // first, which belongs to the entry's own list, as tag 4 is written before tag 12.
    const size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    // Swapping one letter keeps the length, so the record stays well formed and only the lookup of
    // WireFist fails.
    bytes[at] = 'W';
    CCampaignInfo renamed;
    ASSERT_TRUE(Read(bytes, renamed));
    ASSERT_EQ(renamed.m_aEntries[2].m_kUpgrades.Count(), 1);
    EXPECT_EQ(renamed.m_aEntries[2].m_kUpgrades[0], nullptr);
}

TEST_F(CampaignInfoTest, EntryTagsWithoutAnEntryAreReadAndDropped)
{
    CByteWriter bytes;
    bytes.I32(0).I32(55).I32(2).I32(66); // before the first entry tag
    // Tag 5 with one quest, the pair 7 and 8. The 7 is data here: a reader that dropped the tag
    // without its contents would take it for a new entry.
    bytes.I32(5).I32(1).I64(1).I32(7).I32(8);
    Entry(bytes, 1, 2, 3, 4, 5);
    Entry(bytes, 6, 7, 8, 9, 10);
    // Tag -1 is passed over and takes no value, otherwise the 6 after it would be lost and the
    // campaign value wouldn't be 42.
    bytes.I32(-1).I32(6).I32(42).I32(9);
    CCampaignInfo read;
    ASSERT_TRUE(Read(bytes.Bytes(), read));
    EXPECT_EQ(read.m_aEntries[0].m_iColorIndex, 1);
    EXPECT_EQ(read.m_aEntries[0].m_iLevel, 5);
    EXPECT_EQ(read.m_aEntries[1].m_iExperience, 9);
    EXPECT_EQ(read.m_aEntries[2].m_iColorIndex, -1); // two groups: the others stay as constructed
    EXPECT_EQ(read.m_aEntries[3].m_iProfileValue, -1);
    EXPECT_EQ(read.m_iCampaignValue, 42);

    CByteWriter five;
    for (int i = 0; i < 5; ++i)
        Entry(five, 10 + i, 0, 0, 0, 0);
    five.I32(9);
    CCampaignInfo fifth;
    ASSERT_TRUE(Read(five.Bytes(), fifth));
    // Five groups carry the colours 10 to 14. The last entry keeps 13, so the fifth group is
    // dropped and doesn't overwrite it.
    EXPECT_EQ(fifth.m_aEntries[3].m_iColorIndex, 13);

    // The capture has to exist before the read that raises the assert. The unknown tag is
    // reported, yet the record is still accepted.
    Common::CAssertCapture asserts;
    CByteWriter unknown;
    unknown.I32(77).I32(9);
    CCampaignInfo other;
    EXPECT_TRUE(Read(unknown.Bytes(), other));
    EXPECT_TRUE(asserts.Contains("ECampaignInfo not in switch"));
}

TEST_F(CampaignInfoTest, DamagedRecordsAreRefusedWithoutACrash)
{
    CCampaignInfo written(2);
    written.m_aEntries[0].m_kUpgrades.Add(Get<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"));
    written.SetInterScenarioData(200, 1);
    const std::string bytes = Write(written);
    // Tries every shorter length, from nothing up to one byte missing from the end tag; the full
    // length is left out because it would be accepted.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        CCampaignInfo read;
        EXPECT_FALSE(Read(bytes.substr(0, length), read)) << length;
    }
    // Each case is copied into its pair, which is needed because the chained calls return a
    // reference to a temporary. As an example of the counts, 0x40000000 quests of eight bytes make
    // 2^33, which is 0 in 32 bits, so a size check has to use a wider type.
    const std::vector<std::pair<const char*, CByteWriter>> cases = {
        {"huge upgrade count", CByteWriter().I32(7).I32(4).I32(0x7FFFFFFF)},
        {"negative scenario count", CByteWriter().I32(7).I32(12).I32(-2).I32(9)},
        {"huge quest count", CByteWriter().I32(7).I32(5).I32(0x40000000).I64(1).I32(9)},
        {"huge map count", CByteWriter().I32(8).I32(0x40000000).I64(1).I32(9)},
        {"no end tag", CByteWriter().I32(6).I32(1)},
        {"quests given twice",
         CByteWriter().I32(7).I32(5).I32(1).I64(1).I32(1).I32(2).I32(5).I32(1).I64(2).I32(3).I32(4).I32(9)},
        {"map given twice", CByteWriter().I32(8).I32(0).I64(0).I32(8).I32(0).I64(0).I32(9)},
    };
    for (const auto& [name, damaged] : cases)
    {
        CCampaignInfo read;
        EXPECT_FALSE(Read(damaged.Bytes(), read)) << name;
    }
    // The fixed seed gives the same 300 flips on every run, so a crash can be repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round)
    {
        std::string flipped = bytes;
        flipped[random() % flipped.size()] ^= char(1 << (random() % 8));
        CCampaignInfo read;
        // The result is ignored, since one flipped bit may still leave a valid record; the point
        // is that the read returns.
        Read(flipped, read);
    }
}

TEST_F(CampaignInfoTest, AReceivedRecordReplacesTheCurrentOneAndARefusedOneLeavesNone)
{
    CProfile profile;
    CCampaignInfo* own = profile.CreateCampaign();
    CCampaignInfo sent(3);
    sent.m_aEntries[1].m_iExperience = 70;
    const std::string bytes = Write(sent);
    ASSERT_TRUE(profile.ReceiveCampaignInfo(bytes.data(), uint32_t(bytes.size())));
    ASSERT_NE(profile.GetCurrentCampaign(), own);
    EXPECT_TRUE(profile.OwnsCurrentCampaign());
    EXPECT_EQ(profile.GetCurrentCampaign()->m_aEntries[1].m_iExperience, 70);
    EXPECT_EQ(profile.GetCampaigns().Count(), 1); // the own record stays in the list
    // One byte short is enough for a refusal. The record received before is no longer current
    // either, so callers have to expect null after a failed receive.
    EXPECT_FALSE(profile.ReceiveCampaignInfo(bytes.data(), uint32_t(bytes.size() - 1)));
    EXPECT_EQ(profile.GetCurrentCampaign(), nullptr);
}
} // namespace
