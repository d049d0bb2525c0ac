// Save slots: the 29-byte header, the three names of a slot, and the check that refuses a slot
// of another user, campaign or version, a missing file, or changed bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/SaveManager/SaveHeader.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/SaveManager/SlotFiles.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

namespace
{
using Gnar::CSaveManager;
using Gnar::SaveHeader;

using SaveTest::ReadBytes;
using SaveTest::SumOf;
using SaveTest::WriteBytes;
using SaveTest::WriteHeader;

TEST(SaveHeaderTest, TwentyNineBytesInFieldOrder)
{
    // The four-byte key, one-byte dungeon, four-byte sum, two eight-byte ids and four-byte version
    // add up to 29, so there is no padding between fields.
    TestSupport::CTempFolder folder;
    SaveHeader header;
    // The key and the user id hold a different value in each byte, so a wrong byte order or a
    // swapped field shows in the dump.
    header.m_uScenarioKey = 0x04030201u;
    header.m_uLocalDungeon = 0x05;
    header.m_iByteSum = -2;
    header.m_iUserId = 0x0D0C0B0A09080706ll;
    header.m_iCampaignId = 3;
    ASSERT_TRUE(WriteHeader(folder / "h.vsc", header));
    const std::string bytes = ReadBytes(folder / "h.vsc");
    // Numbers are stored low byte first: 0x04030201 becomes 1, 2, 3, 4 and the sum -2 becomes FE
    // FF FF FF. The last four bytes hold version 5, which the test never sets, so it is the
    // default of a new header.
    const std::vector<uint8_t> expected = {1,  2,  3, 4, 5, 0xFE, 0xFF, 0xFF, 0xFF, 6, 7, 8, 9, 10, 11,
                                           12, 13, 3, 0, 0, 0,    0,    0,    0,    0, 5, 0, 0, 0};
    ASSERT_EQ(bytes.size(), SaveHeader::kSize);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);

    SaveHeader read;
    // Clears the default version, so that the 5 expected below can only have come from the file.
    read.m_iVersion = 0;
    ASSERT_TRUE(CSaveManager::ReadHeader(folder / "h.vsc", read));
    EXPECT_EQ(read.m_uScenarioKey, header.m_uScenarioKey);
    EXPECT_EQ(read.m_iByteSum, -2);
    EXPECT_EQ(read.m_iUserId, header.m_iUserId);
    EXPECT_EQ(read.m_iVersion, 5);
}

TEST(SaveHeaderTest, ShortHeaderIsNotRead)
{
    TestSupport::CTempFolder folder;
    ASSERT_TRUE(WriteHeader(folder / "h.vsc", SaveHeader{}));
    // 28 bytes lose only the last byte of the version. The key is still complete in the file, yet
    // a failed read must leave the caller's header as it was, which the 77 shows.
    WriteBytes(folder / "short.vsc", ReadBytes(folder / "h.vsc").substr(0, 28));
    SaveHeader read;
    read.m_uScenarioKey = 77;
    EXPECT_FALSE(CSaveManager::ReadHeader(folder / "short.vsc", read));
    EXPECT_EQ(read.m_uScenarioKey, 77u);
    EXPECT_FALSE(CSaveManager::ReadHeader(folder / "missing.vsc", read));
}

TEST(SaveSlotTest, NamesComeFromTheLowBitsOfTheCampaignId)
{
    Gnar::CCampaignInfo campaign;
    // The low 32 bits are 3 and the high ones 7. Only the 3 reaches the file names, so two
    // campaigns can share a slot's names and the header's full id has to tell them apart.
    campaign.m_iCreationTime = (int64_t(7) << 32) | 3;
    const CSaveManager::SlotNames names = CSaveManager::BuildSlotNames("/saves", campaign);
    EXPECT_EQ(names.m_sWorld, "/saves/SaveGame3.vsg");
    EXPECT_EQ(names.m_sScript, "/saves/SaveGame3.vsl");
    EXPECT_EQ(names.m_sHeader, "/saves/SaveGame3.vsc");
    EXPECT_EQ(names.m_sRecord, "/saves/SaveGame3.set");
}

// A slot of campaign 3 for user 1001, its header made for the world and script bytes.
class SaveCheckTest : public ::testing::Test
{
public:
    // Runs before each test and again for each case of the refusal table, so it must restore
    // everything on disk: it rewrites the world, script and header files whole. It leaves m_iUser
    // alone.
    void SetUp() override
    {
        m_kCampaign.m_iCreationTime = 3;
        m_kManager.SetSaveFolder(m_kFolder.Path().string());
        // The lambda reads m_iUser when it is called, so a test can switch the user after the
        // setup.
        m_kManager.SetUserIdSource([this] { return m_iUser; });
        m_kNames = CSaveManager::BuildSlotNames(m_kFolder.Path().string(), m_kCampaign);
        WriteBytes(m_kNames.m_sWorld, m_sWorld);
        WriteBytes(m_kNames.m_sScript, m_sScript);
        m_kHeader.m_iUserId = 1001;
        m_kHeader.m_iCampaignId = 3;
        m_kHeader.m_uScenarioKey = kScenarioKey;
        m_kHeader.m_uLocalDungeon = 1;
        // Knows a single key and answers null for others, which is how a header with an unknown
        // scenario gets refused.
        m_kManager.GetGameLinks().m_fnFindScenario = [this](uint32_t key) -> const Gnar::CDataSheet_Scenario*
        { return key == kScenarioKey ? &m_kScenario : nullptr; };
        // One sum covers both files. As it is plain addition, the order in which they are joined
        // does not matter.
        m_kHeader.m_iByteSum = SumOf(m_sScript + m_sWorld);
        ASSERT_TRUE(WriteHeader(m_kNames.m_sHeader, m_kHeader));
    }

    // A case that writes the slot's header with one change.
    static std::function<void(SaveCheckTest&)> WithHeader(void (*change)(SaveHeader&))
    {
        return [change](SaveCheckTest& t)
        {
            // Changes a copy, so m_kHeader stays valid. The ASSERT below leaves only this lambda
            // when it fails, not the test that called it.
            SaveHeader header = t.m_kHeader;
            change(header);
            ASSERT_TRUE(WriteHeader(t.m_kNames.m_sHeader, header));
        };
    }

    bool Check()
    {
        // Check refuses a null names pointer, so it gets a local one although the result is not
        // used here.
        CSaveManager::SlotNames names;
        return m_kManager.Check(&m_kCampaign, &names);
    }

    static constexpr uint32_t kScenarioKey = 0x5CE0A210u;

    TestSupport::CTempFolder m_kFolder;
    Gnar::CDataSheet_Scenario m_kScenario;
    Gnar::CCampaignInfo m_kCampaign;
    CSaveManager m_kManager;
    CSaveManager::SlotNames m_kNames;
    SaveHeader m_kHeader;
    int64_t m_iUser = 1001;
    // The explicit length is 5 + 3 + 6 = 14 bytes. 0xFF and 0x80 count as 255 and 128 in SumOf, so
    // a check that added them as signed chars would get another sum.
    const std::string m_sWorld = std::string("world\x01\xFF\x80 bytes", 14);
    const std::string m_sScript = "script state";
};

TEST_F(SaveCheckTest, IntactSlotPasses)
{
    Common::CLogCapture log;
    EXPECT_TRUE(Check());
    EXPECT_TRUE(log.Lines().empty());
    // The sum does not see the order of the bytes.
    WriteBytes(m_kNames.m_sWorld, std::string(m_sWorld.rbegin(), m_sWorld.rend()));
    EXPECT_TRUE(Check());
}

TEST_F(SaveCheckTest, RefusesWhatDoesNotBelongOrChanged)
{
    // Each case makes one change to an intact slot, so that change alone explains the refusal. The
    // campaign case uses (1 << 32) | 3, which has the same file names as campaign 3 but a
    // different 64-bit id.
    const struct
    {
        const char* name;
        std::function<void(SaveCheckTest&)> change;
        // Null means that the refusal must log nothing, as for a missing file.
        const char* message;
    } cases[] = {
        {"a changed world byte",
         [](SaveCheckTest& t)
         {
             std::string bytes = t.m_sWorld;
             // 'w' is 119 and 'W' is 87, so the sum falls by 32 while the file keeps its length.
             bytes[0] = 'W';
             WriteBytes(t.m_kNames.m_sWorld, bytes);
         },
         "Check: CRC not ok"},
        {"a changed script byte", [](SaveCheckTest& t) { WriteBytes(t.m_kNames.m_sScript, "script statf"); },
         "Check: CRC not ok"},
        {"another user", [](SaveCheckTest& t) { t.m_iUser = 1002; },
         "Check: Save File does not fit with current campaign/user"},
        {"another campaign", WithHeader([](SaveHeader& h) { h.m_iCampaignId = (int64_t(1) << 32) | 3; }),
         "Check: Save File does not fit with current campaign/user"},
        {"version 4", WithHeader([](SaveHeader& h) { h.m_iVersion = 4; }),
         "Check: Save File does not fit with current campaign/user"},
        {"an unknown scenario key", WithHeader([](SaveHeader& h) { h.m_uScenarioKey = kScenarioKey ^ 1u; }),
         "Check: the scenario key 5ce0a211 names no scenario of the game"},
        {"local dungeon 0", WithHeader([](SaveHeader& h) { h.m_uLocalDungeon = 0; }),
         "Check: the local dungeon 0 is no player's dungeon"},
        {"local dungeon 5", WithHeader([](SaveHeader& h) { h.m_uLocalDungeon = 5; }),
         "Check: the local dungeon 5 is no player's dungeon"},
        {"a header with a byte more",
         [](SaveCheckTest& t) { WriteBytes(t.m_kNames.m_sHeader, ReadBytes(t.m_kNames.m_sHeader) + "x"); },
         "Check: the header is 30 bytes instead of 29"},
        {"a header cut short",
         [](SaveCheckTest& t)
         { WriteBytes(t.m_kNames.m_sHeader, ReadBytes(t.m_kNames.m_sHeader).substr(0, 28)); },
         "Check: the header is 28 bytes instead of 29"},
        {"no world file", [](SaveCheckTest& t) { std::remove(t.m_kNames.m_sWorld.c_str()); }, nullptr},
        {"no script file", [](SaveCheckTest& t) { std::remove(t.m_kNames.m_sScript.c_str()); }, nullptr},
        {"no header file", [](SaveCheckTest& t) { std::remove(t.m_kNames.m_sHeader.c_str()); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes the case before, including a removed file or a header of the wrong size.
        SetUp();
        c.change(*this);
        // Starts a new capture for each case, so a message logged by an earlier one cannot satisfy
        // this one.
        Common::CLogCapture log;
        EXPECT_FALSE(Check());
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message));
        else
            EXPECT_TRUE(log.Lines().empty());
        // SetUp does not reset the user. Without this line the cases after "another user" would
        // still run as 1002 and not test their own change.
        m_iUser = 1001;
    }
}

TEST_F(SaveCheckTest, NoCampaignOrNamesIsRefused)
{
    // The slot on disk is intact here, so only the null argument can cause the refusal.
    CSaveManager::SlotNames names;
    EXPECT_FALSE(m_kManager.Check(nullptr, &names));
    EXPECT_FALSE(m_kManager.Check(&m_kCampaign, nullptr));
}
} // namespace

TEST_F(SaveCheckTest, TheStartClearsOnlyWhatStoppedSavesLeft)
{
    const std::filesystem::path folder = m_kFolder.Path();
    // Slots 7 and -2 have only unfinished ".new" files and no finished record, so recovery deletes
    // them. The minus sign is part of the slot number, as campaign ids are signed.
    WriteBytes((folder / "SaveGame7.vsg.new").string(), "half a world");
    WriteBytes((folder / "SaveGame-2.set.new").string(), "half a record");
    // Slot 9 has a finished ".set" record beside its new header. Recovery therefore moves the new
    // header over the old one and then the record goes too.
    WriteBytes((folder / "SaveGame9.vsc").string(), "old header");
    WriteBytes((folder / "SaveGame9.vsc.new").string(), "new header");
    WriteBytes((folder / "SaveGame9.set").string(), "whole");
    // Near misses that must survive: no ".new" ending, no slot name, no slot number, and an
    // extension that is not a slot's.
    for (const char* other : {"SaveGame3.vsg.bak", "Other.new", "SaveGame.vsg.new", "SaveGame3.vsgx.new"})
        WriteBytes((folder / other).string(), other);
    const std::vector<std::string> slot = {ReadBytes(m_kNames.m_sWorld), ReadBytes(m_kNames.m_sScript),
                                           ReadBytes(m_kNames.m_sHeader)};
    Common::CLogCapture log;
    m_kManager.RecoverSlots();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before the comparison.
    // '.' sorts before '3', which puts "SaveGame.vsg.new" ahead of slot 3's files.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Other.new", "SaveGame.vsg.new", "SaveGame3.vsc",
                                               "SaveGame3.vsg", "SaveGame3.vsg.bak", "SaveGame3.vsgx.new",
                                               "SaveGame3.vsl", "SaveGame9.vsc"}));
    EXPECT_EQ(ReadBytes((folder / "SaveGame9.vsc").string()), "new header");
    EXPECT_EQ(ReadBytes(m_kNames.m_sWorld), slot[0]);
    EXPECT_EQ(ReadBytes(m_kNames.m_sHeader), slot[2]);
    EXPECT_TRUE(
        log.Contains("SaveGame: slot 7 was left by a stopped save; its unfinished files are removed"));
    EXPECT_TRUE(
        log.Contains("SaveGame: slot -2 was left by a stopped save; its unfinished files are removed"));
    EXPECT_TRUE(log.Contains("SaveGame: slot 9 was left by a stopped save; its new files are moved in"));
    // Slot 3 had no leftovers, so it must still pass the full check after the recovery.
    EXPECT_TRUE(Check());
}
